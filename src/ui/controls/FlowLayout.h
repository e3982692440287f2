#pragma once

#include <QLayout>
#include <QList>

// A row of controls (a page's buttons, a tool strip) that wraps onto more
// lines when the room is too narrow for all of them, so that a small
// window shows every control at its full size instead of cutting some or
// scrolling sideways. A stretch added with AddStretch takes the room left
// over on its line (buttons after it sit at the right end while the row
// fits on one line) and shrinks to nothing when the row wraps.
class TFlowLayout : public QLayout {
public:
  explicit TFlowLayout(QWidget* parent = nullptr, int spacing = 8);
  ~TFlowLayout() override;

  void AddStretch();

  // For an area whose size its parent sets without asking for heights by
  // width (a splitter pane): keeps the area's minimum height at what its
  // layout needs with this row wrapped to the area's width, so that the
  // row's extra lines are never drawn over the controls above it.
  void KeepRoomIn(QWidget& area);

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

private:
  // Places the items in the rectangle's width (or only measures when
  // place is false) and answers the height they take.
  int Arrange(const QRect& rect, bool place) const;

  QList<QLayoutItem*> m_items;
};
