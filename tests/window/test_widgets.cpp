// The number entry and the id-keyed combo box: the behaviours that decide what the window stores
// and which handlers run.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "WindowFixture.h"
#include "window/IdCombo.h"
#include "window/NumberEntry.h"

namespace {

using windowtest::Type;

// Checks the number entry and the combo box at their edges: the value held, the text shown and the
// signals sent. The entry tests use both ways in, numbers set by code and keys sent through Type,
// and compare GetNumber with the text after each. The combo tests collect the ids that Selected
// reports and compare them with GetSelected. The NaN defined here marks table rows without limits;
// it has to be found with isnan, since NaN never equals itself.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

TEST(NumberEntry, ValuesPutInAreFormattedRoundedAndClamped) {
  const struct {
    NumberEntry::Style style;
    NumberEntry::Attribute attribute;
    double min, max;  // NaN: no limits
    // Integer entries round halves away from zero: 200.5 gives 201 and -2.5 gives -3. An input of
    // -0.4 gives a plain "0" without a sign.
    double input;
    // Null where the digits are too many to list; then only the length and the beginning are
    // checked.
    const char* text;
    // What the entry holds after rounding, not the input. Real entries keep six significant
    // digits, so 1234567 is shown as 1.23457e+06 and held as 1234570.
    double value;
  } cases[] = {
      {NumberEntry::kReal, NumberEntry::kNonNegative, 1, 100, 0.5, "1", 1},
      {NumberEntry::kReal, NumberEntry::kNonNegative, 0.1, 100, 0, "0.1", 0.1},
      {NumberEntry::kReal, NumberEntry::kNonNegative, 0.01, 2, -0.05, "0.01", 0.01},
      {NumberEntry::kReal, NumberEntry::kNonNegative, 0.01, 2, 0.011, "0.011", 0.011},
      {NumberEntry::kReal, NumberEntry::kNonNegative, kNone, kNone, 1234567, "1.23457e+06", 1234570},
      {NumberEntry::kReal, NumberEntry::kNonNegative, kNone, kNone, 0.96 * 29 / 10, "2.784", 2.784},
      {NumberEntry::kReal, NumberEntry::kNonNegative, kNone, kNone, 1e-6, "1e-06", 1e-6},
      {NumberEntry::kReal, NumberEntry::kNonNegative, kNone, kNone, -3, "0", 0},
      {NumberEntry::kReal, NumberEntry::kAnyNumber, kNone, kNone, -0.5, "-0.5", -0.5},
      {NumberEntry::kInteger, NumberEntry::kNonNegative, kNone, kNone, 200.5, "201", 201},
      {NumberEntry::kInteger, NumberEntry::kNonNegative, kNone, kNone, 3.6, "4", 4},
      {NumberEntry::kInteger, NumberEntry::kNonNegative, kNone, kNone, -3, "0", 0},
      {NumberEntry::kInteger, NumberEntry::kAnyNumber, kNone, kNone, -2.5, "-3", -3},
      {NumberEntry::kInteger, NumberEntry::kAnyNumber, kNone, kNone, -0.4, "0", 0},
      {NumberEntry::kInteger, NumberEntry::kAnyNumber, kNone, kNone, 451, "451", 451},
      {NumberEntry::kInteger, NumberEntry::kAnyNumber, -45, 45, 120, "45", 45},
      {NumberEntry::kInteger, NumberEntry::kAnyNumber, -45, 45, -60, "-45", -45},
      // Large integers show all their digits, and the text reads back as the value held.
      {NumberEntry::kInteger, NumberEntry::kNonNegative, kNone, kNone, 1e22, "10000000000000000000000", 1e22},
      {NumberEntry::kInteger, NumberEntry::kNonNegative, kNone, kNone, 1e63,
       "1000000000000000057857959942726969827393378689175040438172647424", 1e63},
      {NumberEntry::kInteger, NumberEntry::kAnyNumber, kNone, kNone, -1e300, nullptr, -1e300},
      {NumberEntry::kReal, NumberEntry::kAnyNumber, kNone, kNone, -1e300, "-1e+300", -1e300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    std::unique_ptr<NumberEntry> e;
    // Only min decides which constructor is used, so a row needs either both limits or neither.
    if (std::isnan(c.min)) {
      e = std::make_unique<NumberEntry>(nullptr, c.input, 4, c.style, c.attribute);
    } else {
      e = std::make_unique<NumberEntry>(nullptr, c.input, 4, c.style, c.attribute, c.min, c.max);
    }
    // The first pass checks what the constructor made, the second what SetNumber left at the end
    // of the first. Both must give the same text and value.
    for (int pass = 0; pass < 2; ++pass) {
      if (c.text) {
        EXPECT_EQ(e->text().toStdString(), c.text);
      } else {  // a sign and 301 digits
        EXPECT_EQ(e->text().size(), 302);
        EXPECT_TRUE(e->text().startsWith("-1"));
      }
      EXPECT_DOUBLE_EQ(e->GetNumber(), c.value);
      // Compared exactly, unlike the line above: reading the shown text back must give the held
      // number to the last bit, so the user sees just what a calculation gets.
      EXPECT_EQ(std::strtod(e->text().toLatin1().constData(), nullptr), e->GetNumber());
      // Put in by code after construction, the same holds.
      e->SetNumber(7);
      // The 7 set just before makes this a real change; otherwise the constructor's result could
      // pass for that of SetNumber.
      e->SetNumber(c.input);
    }
  }
}

TEST(NumberEntry, RefusesNonNumbersAndReclampsOnNewLimits) {
  NumberEntry e(nullptr, 5, 4, NumberEntry::kReal, NumberEntry::kAnyNumber);
  // Without limits there is no bound to bring an infinity to, so it is refused like NaN and the 5
  // stays.
  e.SetNumber(std::nan(""));
  EXPECT_EQ(e.GetNumber(), 5);
  e.SetNumber(std::numeric_limits<double>::infinity());
  EXPECT_EQ(e.GetNumber(), 5);
  // New limits act at once on the number already held: 5 drops to 2 and the text follows.
  e.SetLimits(0, 2);
  EXPECT_EQ(e.GetNumber(), 2);
  EXPECT_EQ(e.text(), "2");
  // With limits an infinity is just out of range.
  e.SetNumber(-std::numeric_limits<double>::infinity());
  EXPECT_EQ(e.GetNumber(), 0);
}

TEST(NumberEntry, TypedTextIsClampedWhileTypingAndRewrittenOnReturn) {
  NumberEntry angle(nullptr, 0, 3, NumberEntry::kInteger, NumberEntry::kAnyNumber, -45, 45);
  std::vector<double> changes;
  QObject::connect(&angle, &NumberEntry::ValueChanged, [&](double v) { changes.push_back(v); });
  Type(&angle, "120", false);
  // The text stays as typed until Return, while the held number is already clamped. Rewriting the
  // text at each key would get in the way of typing.
  EXPECT_EQ(angle.text(), "120");
  EXPECT_EQ(angle.GetNumber(), 45);  // what a calculation reads before Return
  Type(&angle, "", true);            // an empty text keeps the last value
  EXPECT_EQ(angle.GetNumber(), 45);
  EXPECT_EQ(angle.text(), "45");
  Type(&angle, "-", false);  // a partial text keeps it too
  EXPECT_EQ(angle.GetNumber(), 45);
  Type(&angle, "-12", true);
  EXPECT_EQ(angle.GetNumber(), -12);
  EXPECT_EQ(angle.text(), "-12");
  // Typing 120 reports 1, 12 and 45, the last one clamped. The empty text and the lone minus
  // report nothing, nor does Return when it restores 45. Typing -12 then adds -1 and -12.
  EXPECT_EQ(changes, (std::vector<double>{1, 12, 45, -1, -12}));  // each keystroke that parses

  // Disabled with an edit pending, the entry shows what it holds.
  NumberEntry step(nullptr, 0.1, 4, NumberEntry::kReal, NumberEntry::kNonNegative, 0.01, 2);
  Type(&step, "5", false);
  // The typed 5 is held as 2 but still shown as 5. Disabling ends the edit, so a greyed entry
  // doesn't show a number that isn't in use.
  step.setEnabled(false);
  EXPECT_EQ(step.text(), "2");
  EXPECT_EQ(step.GetNumber(), 2);
}

TEST(NumberEntry, NonNegativeEntriesRefuseAMinusSign) {
  NumberEntry e(nullptr, 3, 4, NumberEntry::kReal, NumberEntry::kNonNegative);
  Type(&e, "-3", true);
  EXPECT_EQ(e.GetNumber(), 3);
  // Only a sign in front of the number is refused; the minus of an exponent must still get
  // through.
  Type(&e, "1e-3", true);
  EXPECT_DOUBLE_EQ(e.GetNumber(), 1e-3);
}

TEST(IdCombo, SelectByCodeReportsOnlyARealChange) {
  IdCombo combo(nullptr);
  // The ids are out of order on purpose, so that an id and its position differ: id 0 is at
  // position 1 and id 7 at position 3.
  for (int id : {20, 0, 1, 7}) combo.AddEntry(QString::number(id), id);
  combo.ClearSelection();
  // No selection reads as -1, which keeps it apart from id 0, an ordinary entry.
  EXPECT_EQ(combo.GetSelected(), -1);
  std::vector<int> selected;
  QObject::connect(&combo, &IdCombo::Selected, [&](int id) { selected.push_back(id); });

  combo.Select(0, true);  // from no selection, id 0 is a change
  combo.Select(0, true);  // already current
  combo.Select(5, true);  // no such entry: nothing changes
  EXPECT_EQ(combo.GetSelected(), 0);
  // The second argument decides whether Selected is sent; the entry changes either way.
  combo.Select(7, false);  // silent
  EXPECT_EQ(combo.GetSelected(), 7);
  EXPECT_EQ(selected, std::vector<int>{0});
}

TEST(IdCombo, UserPicksAlwaysReportTheIdNotThePosition) {
  IdCombo combo(nullptr);
  for (int id : {20, 0, 1, 7}) combo.AddEntry(QString::number(id), id);
  std::vector<int> selected;
  QObject::connect(&combo, &IdCombo::Selected, [&](int id) { selected.push_back(id); });
  // A position sent by mistake would show up as 3, since id 7 is the fourth entry.
  windowtest::Pick(&combo, 7);
  windowtest::Pick(&combo, 7);  // picking the entry already shown runs its handler again
  EXPECT_EQ(selected, (std::vector<int>{7, 7}));
}

TEST(IdCombo, HandlersOfANestedSelectionSeeTheNewEntry) {
  IdCombo combo(nullptr);
  for (int id : {0, 1, 2}) combo.AddEntry(QString::number(id), id);
  combo.ClearSelection();
  std::vector<int> seen;
  QObject::connect(&combo, &IdCombo::Selected, [&](int id) {
    seen.push_back(combo.GetSelected());
    // Selects again from inside the handler, which then runs a second time before the first call
    // returns. Id 0 doesn't take this branch, so the nesting ends there.
    if (id == 2) combo.Select(0, true);
  });
  combo.Select(2, true);
  // The order 2, 0 shows that the combo already holds the new entry when its signal is sent, in
  // the outer call and in the nested one.
  EXPECT_EQ(seen, (std::vector<int>{2, 0}));
}

}  // namespace
