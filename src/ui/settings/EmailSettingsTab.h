#pragma once

#include "ui/controls/KuvoControls.h"

#include <QStringList>

#include <functional>

class QRadioButton;
class QToolButton;
class TKuvoMemo;
class TSettingBinder;

// The settings tab "Sähköposti", in a scroll box: the subject and text of
// the four kinds of invoice e-mail (database), and the sending method of
// this machine (settings file) with the panel of the chosen method: the
// mail account for sending with Kuvo and its test message, or the external
// mail program with "Käytä Thunderbirdia".
class TEmailSettingsTab : public TKuvoScrollBox {
  Q_OBJECT

public:
  // Asks for an existing file: parent, title, the current text, filter.
  // Answers "" when the user cancels.
  using TChooseFile = std::function<QString(QWidget* parent, const QString& title,
                                            const QString& current, const QString& filter)>;

  // The program's usual places of Thunderbird, tried in order.
  static QStringList DefaultThunderbirdPlaces();
  // The parameter template "Käytä Thunderbirdia" writes.
  static QString ThunderbirdParameters();

  // Registers the fields with the binder.
  explicit TEmailSettingsTab(TSettingBinder& binder, QWidget* parent = nullptr);

  // Shows the sending method stored in the settings file ("external" the
  // mail program, anything else Kuvo itself) with its panel.
  void ShowSendMethod();

  // The open-file dialog of the file-name fields (the system's dialog by
  // default) and the places "Käytä Thunderbirdia" tries first.
  void SetFileChooser(TChooseFile chooser) { m_chooseFile = std::move(chooser); }
  void SetThunderbirdPlaces(QStringList places) { m_thunderbirdPlaces = std::move(places); }

  void RadioButtonSendEmailKuvoClick();
  void RadioButtonSendEmailExternalClick();
  void ButtonSMTPTestMessageClick();
  void ButtonThunderbirdClick();
  void ButtonEmailSendCommandClick();
  void ButtonSMTPTrustedCertificateClick();

private:
  TKuvoGroupBox* MessageGroup(const QString& caption, const char* subjectName,
                              QLatin1String subjectKey, const char* bodyName,
                              QLatin1String bodyKey);
  TKuvoGroupBox* SendingGroup();
  void BuildInternalPanel();
  void BuildExternalPanel();
  // Stores a text the program put into a field as if the user had typed it.
  void StoreAsTyped(TKuvoEdit* edit, const QString& text);
  void SetSendMethod(bool external);

  TSettingBinder& m_binder;
  TChooseFile m_chooseFile;
  QStringList m_thunderbirdPlaces;
  TKuvoPanel* m_page;
  QRadioButton* m_radioKuvo = nullptr;
  QRadioButton* m_radioExternal = nullptr;
  TKuvoPanel* m_panelInternal = nullptr;
  TKuvoPanel* m_panelExternal = nullptr;
  TKuvoEdit* m_editPassword = nullptr;
  TKuvoEdit* m_editPort = nullptr;
  TKuvoEdit* m_editCertificate = nullptr;
  TKuvoEdit* m_editCommand = nullptr;
  TKuvoEdit* m_editParameters = nullptr;
  TKuvoButton* m_buttonTest = nullptr;
  TKuvoButton* m_buttonThunderbird = nullptr;
};
