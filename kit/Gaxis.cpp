/*
 * Fills the data of a free-standing axis at construction and changes single fields of it later
 * under the object's mutex.
 */
#include "kit/Gaxis.h"

namespace kit {

Gaxis::Gaxis(double x1, double y1, double x2, double y2, double wmin, double wmax, int ndiv,
             const std::string& option) {
  d_.x1 = x1;
  d_.y1 = y1;
  d_.x2 = x2;
  d_.y2 = y2;
  d_.wmin = wmin;
  d_.wmax = wmax;
  d_.ndivisions = ndiv;
  d_.option = option;
}

// Each setter locks, stores and calls Touch() in that order; the value is stored unchecked.
#define KIT_SETTER(Name, member, Type) \
  void Gaxis::Name(Type v) {           \
    std::lock_guard lock(mutex_);      \
    member = v;                        \
    Touch();                           \
  }
KIT_SETTER(SetTitle, d_.title, const std::string&)
KIT_SETTER(SetLabelOffset, d_.labelOffset, double)
KIT_SETTER(SetTitleOffset, d_.titleOffset, double)
KIT_SETTER(SetLabelSize, d_.labelSize, double)
KIT_SETTER(SetTitleSize, d_.titleSize, double)
KIT_SETTER(SetLineColor, d_.color, int)
#undef KIT_SETTER

}  // namespace kit
