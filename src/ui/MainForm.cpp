#include "ui/MainForm.h"

#include "foundation/Messages.h"
#include "storage/DatabaseStartup.h"

#include <QLabel>

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Kuvo - ") + Msg("rsfrontpage"));
  resize(1024, 700);
  setMinimumSize(400, 300);
  auto* label = new QLabel(QStringLiteral("Kuvo"), this);
  label->setAlignment(Qt::AlignCenter);
  QFont font = label->font();
  font.setPointSize(28);
  label->setFont(font);
  setCentralWidget(label);
}

TFormMain::~TFormMain() = default;

bool TFormMain::OpenDatabase(const QString& fileName) {
  TOpenAtStartResult result = OpenAtStart(fileName);
  m_database = std::move(result.database);
  return result.canContinue;
}
