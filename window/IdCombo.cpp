/*
 * Keeps each entry's id as its item data and turns both user picks and selections by code into one
 * signal carrying that id.
 */
#include "window/IdCombo.h"

#include <QSignalBlocker>

IdCombo::IdCombo(QWidget* parent) : QComboBox(parent) {
  connect(this, &QComboBox::activated, this, [this](int index) { emit Selected(itemData(index).toInt()); });
}

// Qt makes the first entry added to an empty box current, so call ClearSelection() after filling
// if the first Select() must count as a change.
void IdCombo::AddEntry(const QString& text, int id) {
  const QSignalBlocker blocker(this);
  addItem(text, id);
}

void IdCombo::Select(int id, bool emitSignal) {
  const int index = findData(id);
  if (index < 0 || index == currentIndex()) return;
  {
    // The blocker silences Selected too, so its scope must end before the emit below.
    const QSignalBlocker blocker(this);
    setCurrentIndex(index);
  }
  // Handlers that select in other boxes (or in this one) already see the new entry.
  if (emitSignal) emit Selected(id);
}

int IdCombo::GetSelected() const {
  const int index = currentIndex();
  return index < 0 ? -1 : itemData(index).toInt();
}

void IdCombo::ClearSelection() {
  const QSignalBlocker blocker(this);
  setCurrentIndex(-1);
}
