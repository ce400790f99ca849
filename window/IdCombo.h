#pragma once
// A combo box whose entries carry ids that need not be their positions. A user's pick always
// reports the picked id, even when it is the entry already shown; Select() by code reports only a
// real change of id, and selecting an id that no entry has changes nothing. The box may show no
// entry at all (GetSelected() is then -1), so that a first selection by code is always a change.

#include <QComboBox>

class IdCombo : public QComboBox {
  Q_OBJECT

 public:
  explicit IdCombo(QWidget* parent);

  void AddEntry(const QString& text, int id);
  bool HasEntry(int id) const { return findData(id) >= 0; }
  // Makes the entry with this id current and then, with emitSignal, reports it through Selected.
  void Select(int id, bool emitSignal);
  int GetSelected() const;
  // No entry shown; reports nothing.
  void ClearSelection();

 signals:
  void Selected(int id);
};
