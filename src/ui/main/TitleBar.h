#pragma once

#include <QFrame>
#include <QLabel>
#include <QList>

class QHBoxLayout;
class QToolButton;

// One breadcrumb: its text and the page it leads to.
struct TBreadcrumb {
  QString text;
  int page = 0;
};

// A label that shortens its text with "..." when it gets less room than
// the text needs, instead of growing the window.
class TElidedLabel : public QLabel {
  Q_OBJECT

public:
  explicit TElidedLabel(QWidget* parent = nullptr);
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
};

// The bar above the pages: the back arrow (Arrow1), the breadcrumbs, the
// page title (LabelTitle) and at the right the status text (LabelStatus).
class TTitleBar : public QFrame {
  Q_OBJECT

public:
  // Breadcrumb texts longer than this are cut, with the full text as tooltip.
  static constexpr int kBreadcrumbMaxLength = 30;

  explicit TTitleBar(QWidget* parent = nullptr);

  void SetTitle(const QString& title);
  QString Title() const;

  // Removes every breadcrumb and adds the given ones in order, each an
  // underlined link followed by " > ".
  void SetBreadcrumbs(const QList<TBreadcrumb>& crumbs);
  // The link labels, in order.
  QList<QLabel*> BreadcrumbLabels() const;

  void SetStatus(const QString& text);
  QLabel* StatusLabel() const { return m_labelStatus; }

  // The text a breadcrumb shows: the text when it is at most 30
  // characters, else its first 30 characters and "...".
  static QString BreadcrumbText(const QString& text);

signals:
  void BackClicked();
  // Emitted after the click that chose it has finished.
  void BreadcrumbClicked(int page);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QToolButton* m_arrow;
  QWidget* m_breadcrumbArea;
  QHBoxLayout* m_breadcrumbLayout;
  TElidedLabel* m_labelTitle;
  QLabel* m_labelStatus;
  QList<QLabel*> m_crumbLabels;
};
