// Shows the windows the client and visit pages share, for looking at by
// hand:
//   clients_ui_windows_demo FOLDER
// opens the main window (1280 x 800) on a small practice in a temporary
// folder, shows the client data page with its attachments tab and then,
// one at a time, the guardian dialog after a search, the attachment dialog
// for a new and for an existing attachment, the copy dialog of a visit and
// the visit's change history, and saves the screen (ImageMagick's import)
// as FOLDER/*.png.
// Not a test; built with the tests so that screenshots can be taken under
// Xvfb.

#include "records/Attachments.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "records/VisitType.h"
#include "ui/MainForm.h"
#include "ui/attachments/AttachmentDialog.h"
#include "ui/clients/ClientDataPage.h"
#include "ui/clients/FormGuardianSelection.h"
#include "ui/controls/KuvoControls.h"
#include "ui/history/FormVisitChanges.h"
#include "ui/lists/KuvoListView.h"
#include "ui/main/KuvoApplication.h"
#include "ui/visits/FormCopyVisitFields.h"

#include "tests/support/Screenshots.h"

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

int AddClient(TKuvoDatabase& database, const QString& last, const QString& first,
              const QString& address, TDateTime birth) {
  auto client = TClient::CreateNew(database);
  client->SetLastName(last);
  client->SetFirstNames(first);
  client->SetAddress(address);
  client->SetDateOfBirth(birth);
  client->Save();
  return client->ID();
}

// Runs the action while the next modal window is shown, then closes it.
void WhileModal(const std::function<void(QDialog&)>& action) {
  QTimer::singleShot(400, [action] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      action(*dialog);
      dialog->reject();
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  TKuvoApplication app(argc, argv);
  DemoSetUp(app);
  if (argc < 2) {
    std::fprintf(stderr, "usage: clients_ui_windows_demo FOLDER\n");
    return 2;
  }
  const QString folder = DemoFolder(argv[1]);
  QTemporaryDir data;
  const std::unique_ptr<TFormMain> mainForm = DemoMainForm(data.path());
  if (!mainForm) {
    return 1;
  }
  TFormMain& form = *mainForm;
  TKuvoDatabase& database = *form.Database();
  const int maija = AddClient(database, QStringLiteral("Virtanen"), QStringLiteral("Maija Helena"),
                              QStringLiteral("Kauppakatu 14 B 7\n40100 Jyväskylä"),
                              TDateTime::FromDate(1984, 5, 12));
  AddClient(database, QStringLiteral("Virtanen"), QStringLiteral("Olli"),
            QStringLiteral("Kauppakatu 14 B 7\n40100 Jyväskylä"), TDateTime::FromDate(1982, 1, 3));
  AddClient(database, QStringLiteral("Virtala"), QStringLiteral("Eero Juhani"),
            QStringLiteral("Rantatie 3\n40500 Jyväskylä"), TDateTime::FromDate(1957, 9, 30));
  int visitId = 0;
  {
    auto visit = TVisit::CreateNew(database, maija);
    ChooseVisitTypeForNewVisit(database, *visit);
    visit->SetDate(TDateTime::FromDate(2026, 11, 24));
    visit->SetReason(QStringLiteral("Niska-hartiaseudun jäykkyys"));
    visit->SetPayment(6500);
    visit->Save();
    visitId = visit->ID();
  }
  {
    auto visit = TVisit::Load(database, visitId);
    visit->SetTreatment(QStringLiteral("Pehmytkudoskäsittely & venyttelyohjeet \"kotiin\""));
    visit->SetPaid(6500);
    visit->SetPaidDate(TDateTime::FromDate(2026, 11, 24));
    // A long entry: a drawn picture (kilobytes of Base64) and a long note.
    visit->SetBodyImage2(QString(48 * 1024, QLatin1Char('A')));
    visit->SetBodyImage2Format(QStringLiteral("png"));
    visit->SetHistory(QStringLiteral(
        "Oireet alkaneet kolme viikkoa sitten etätyöjakson aikana. Säteilyä oikeaan olkavarteen "
        "etenkin iltaisin; yöuni häiriintynyt. Aiemmin vastaavaa jaksoa 2019, joka helpotti "
        "fysioterapialla ja liikeharjoittelulla.\nEi tapaturmaa."));
  }

  {
    const QString letter = data.filePath(QStringLiteral("lähete 'fysioterapia'.pdf"));
    QFile file(letter);
    if (file.open(QIODevice::WriteOnly)) {
      file.write(QByteArray(183 * 1024, 'x'));
      file.close();
    }
    TAttachments(database).Add(
        maija, 0, QStringLiteral("Lähete työterveyslääkäriltä\nvoimassa 31.12.2026 asti"), letter);
  }

  form.setGeometry(0, 0, 1280, 800);
  form.show();
  form.Requests().openClient(maija);
  DemoPause(300);
  QWidget* owner = &form;
  if (auto* page = form.findChild<TClientDataPage*>()) {
    page->ShowSection(TClientDataPage::csAttachments);
    DemoScreenshot(folder + QStringLiteral("/client-attachments.png"));
    page->ShowSection(TClientDataPage::csBasic);
  }

  WhileModal([&](QDialog& dialog) {
    auto& guardian = static_cast<TFormGuardianSelection&>(dialog);
    guardian.findChild<TKuvoEdit*>(QStringLiteral("EditName"))->setText(QStringLiteral("virt"));
    guardian.ButtonSearchClick();
    DemoScreenshot(folder + QStringLiteral("/guardian-dialog.png"));
  });
  TFormGuardianSelection(database, owner).SelectGuardian();

  TAttachmentDialog attachment(owner);
  WhileModal(
      [&](QDialog&) { DemoScreenshot(folder + QStringLiteral("/attachment-dialog-new.png")); });
  QString file;
  QString description;
  attachment.Execute(file, description, false);
  WhileModal(
      [&](QDialog&) { DemoScreenshot(folder + QStringLiteral("/attachment-dialog-edit.png")); });
  file = QStringLiteral("lähete 'fysioterapia'.pdf");
  description = QStringLiteral("Lähete työterveyslääkäriltä\nvoimassa 31.12.2026 asti");
  attachment.Execute(file, description, true);

  WhileModal([&](QDialog&) { DemoScreenshot(folder + QStringLiteral("/copy-dialog.png")); });
  TVisitFieldSet fields;
  bool copyDescription = false;
  TFormCopyVisitFields::Choose(owner, form.LocalSettings(), fields, copyDescription);

  auto visit = TVisit::Load(database, visitId);
  WhileModal([&](QDialog& dialog) {
    auto& changes = static_cast<TFormVisitChanges&>(dialog);
    changes.ListViewChanges()->SelectRow(0);
    DemoScreenshot(folder + QStringLiteral("/history-visit.png"));
  });
  TFormVisitChanges(owner).ShowChanges(*visit, {});
  return 0;
}
