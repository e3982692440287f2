#pragma once

#include <QIcon>
#include <QToolBar>

#include <functional>

// The drawing of a tool bar action by name ("save", "print", "zoom-in",
// ...). The program answers with its own icon set; without a source the
// tools show their captions alone.
using TToolIconSource = std::function<QIcon(const QString& name)>;
void SetToolIconSource(TToolIconSource source);
QIcon ToolIcon(const QString& name);

// The tool bar of the preview and the designer. Its buttons show their
// captions beside the icons while the window is wide enough for all of
// them, and only the icons (the captions stay as tool tips) when it is
// not, so that no tool is hidden behind the tool bar's overflow arrow.
class TKuvoToolBar : public QToolBar {
  Q_OBJECT

public:
  explicit TKuvoToolBar(QWidget* parent = nullptr);

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void actionEvent(QActionEvent* event) override;

private:
  void Fit();

  // The width the bar needs with every caption shown; 0 until measured.
  int m_wideWidth = 0;
  bool m_fitting = false;
};
