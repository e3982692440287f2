#pragma once

#include <QMainWindow>

#include <memory>

class TKuvoDatabase;

// The program's main window. It owns the database object.
class TFormMain : public QMainWindow {
  Q_OBJECT

public:
  explicit TFormMain(QWidget* parent = nullptr);
  ~TFormMain() override;

  // Runs the database start-up sequence on the given file. False when the
  // program must end (the user has been told why).
  bool OpenDatabase(const QString& fileName);

  TKuvoDatabase* Database() const { return m_database.get(); }

private:
  std::unique_ptr<TKuvoDatabase> m_database;
};
