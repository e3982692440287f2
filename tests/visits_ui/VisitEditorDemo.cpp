// Shows the visit editor with a sample practice for looking at by hand:
//   visits_ui_demo FOLDER
// opens the main window (1280 x 800) on a new practice in a temporary
// folder, shows a visit with notes and a drawn body chart on the visit
// page, then the same practice's follow-up visit in a separate window, and
// saves the screen (ImageMagick's import) as FOLDER/visit-page*.png (the
// tabs, the one-page layout, three pictures, the smallest window) and
// FOLDER/visit-window.png. Not a test;
// built with the tests so that screenshots can be taken under Xvfb.

#include "records/Client.h"
#include "records/Visit.h"
#include "records/VisitType.h"
#include "storage/LocalSettings.h"
#include "ui/MainForm.h"
#include "ui/main/KuvoApplication.h"
#include "ui/main/KuvoStyle.h"
#include "ui/visits/VisitForm.h"
#include "ui/visits/VisitFrame.h"
#include "ui/visits/VisitPage.h"
#include "ui/visits/VisitPictures.h"

#include "tests/support/Screenshots.h"
#include "tests/visits_ui/Strokes.h"

#include <QCheckBox>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

// IDs of the client and its two visits as FillPractice saved them, which main uses to open the
// visits; each is 0 until its record is saved.
struct TDemoPractice {
  int clientId = 0;
  int firstVisit = 0;
  int followUp = 0;
};

// Rewrites every listed visit type's fee and invoice text, then creates and saves one client with
// two visits. It hands that client to the session and returns the saved IDs.
TDemoPractice FillPractice(TFormMain& form) {
  TKuvoDatabase& database = *form.Database();
  TDemoPractice practice;
  TVisitTypes types(database);
  types.Query(false);
  for (int row = 0; row < types.Count(); ++row) {
    std::unique_ptr<TVisitType> type = types.VisitTypeAtRow(row);
    const bool first = type->Name().contains(QStringLiteral("ensimmäinen"));
    // Fees are in cents. A type whose name contains "ensimmäinen" gets 7500, shown as 75,00; every
    // other type gets 6500.
    type->SetFee(first ? 7500 : 6500);
    type->SetDescription(first ? QStringLiteral("Ensikäynti 75 min")
                               : QStringLiteral("Hoito 60 min"));
    type->Save();
  }
  auto client = TClient::CreateNew(database);
  client->SetLastName(QStringLiteral("Virtanen"));
  client->SetFirstNames(QStringLiteral("Maija Helena"));
  client->SetAddress(QStringLiteral("Koulukatu 12 B 7\n33200 Tampere"));
  client->SetPhone(QStringLiteral("040 123 4567"));
  client->Save();
  practice.clientId = client->ID();

  auto first = TVisit::CreateNew(database, client->ID());
  // The visit's type, and so the fields the page lays out, comes from ChooseVisitTypeForNewVisit,
  // not from a type named here.
  ChooseVisitTypeForNewVisit(database, *first);
  first->SetDate(TDateTime::FromDate(2026, 11, 24));
  first->SetReason(QStringLiteral("Niska-hartiaseudun jäykkyys ja päänsärky"));
  first->SetPainAssessment(QStringLiteral("VAS 6/10, aamuisin pahempi"));
  first->SetAge(QStringLiteral("42"));
  first->SetWeight(QStringLiteral("64"));
  first->SetHeight(QStringLiteral("168"));
  first->SetInterview(QStringLiteral(
      "Toimistotyö, päivittäin 7-8 h näyttöpäätteellä. Oireet alkaneet syksyllä muuton jälkeen.\n"
      "Liikkuu kolmesti viikossa (sauvakävely, jooga). Uni katkonaista."));
  first->SetExamination(QStringLiteral(
      "Pää eteentyöntynyt, oikea olkapää koholla. Niskan rotaatio oikealle rajoittunut (n. 50°).\n"
      "Palpaatiossa arkuutta m. levator scapulae ja m. trapezius sup. oikealla."));
  first->SetSignificantFindings(
      QStringLiteral("Ei neurologisia puutosoireita. Yläraajojen voima ja tunto normaalit."));
  // A paid amount that already has a paid date keeps that date when "Maksettu" is left. Without
  // the date, the paid-date rule would fill in today.
  first->SetPaid(7500);
  first->SetPaidDate(TDateTime::FromDate(2026, 11, 24));
  first->SetDiagnosis(QStringLiteral("Niska-hartiaseudun lihasjännitys, jännityspäänsärky."));
  first->SetTreatment(QStringLiteral("Pehmytkudoskäsittely, kaularangan mobilisaatio."));
  first->SetAdditionalInfo(QStringLiteral("Kotiohjeeksi venyttelyt 2 x päivässä."));
  first->SetSummary(QStringLiteral(
      "Hyvä vaste hoitoon, liike parani käsittelyn aikana. Kontrolli kahden viikon päästä."));
  first->Save();
  practice.firstVisit = first->ID();

  auto followUp = TVisit::CreateNew(database, client->ID());
  ChooseVisitTypeForNewVisit(database, *followUp);
  followUp->SetDate(TDateTime::FromDate(2026, 12, 8));
  followUp->SetInterview(QStringLiteral("Päänsärky harventunut, niska edelleen jäykkä aamuisin."));
  followUp->SetExamination(QStringLiteral("Rotaatio oikealle parantunut (n. 65°)."));
  followUp->SetTreatment(QStringLiteral("Pehmytkudoskäsittely, lapaluun mobilisaatio."));
  followUp->Save();
  practice.followUp = followUp->ID();

  // The session takes a client loaded afresh from the database after all the saves, not the object
  // edited above.
  form.Session()->TakeClient(TClient::Load(database, client->ID()));
  return practice;
}

// Rings and arrows on the front and back of the first body chart.
void DrawChart(TVisitFrame& frame) {
  // Stroke points are in this chart area's own coordinates. The first chart's background is 400 x
  // 311, so every point below lies inside it.
  TBodyChartArea& area =
      *frame.findChild<TVisitPictures*>(QStringLiteral("PanelImages"))->Area(bcBody1);
  // The colour applies to the strokes after it: two red rings and a line, then blue strokes.
  frame.SetDrawColor(QColor(0xc6, 0x28, 0x28));
  // With radius 14 and 24 steps, Ring gives 25 points. The first and last are both (336, 58), so
  // the ring closes.
  Stroke(area, Ring(QPoint(322, 58), 14));  // back of the neck, right
  Stroke(area, Ring(QPoint(316, 76), 11));
  Stroke(area, {QPoint(345, 40), QPoint(336, 48), QPoint(330, 54)});
  frame.SetDrawColor(QColor(0x15, 0x65, 0xc0));
  Stroke(area, {QPoint(78, 36), QPoint(84, 30), QPoint(92, 26), QPoint(100, 25), QPoint(108, 26),
                QPoint(116, 30), QPoint(122, 36)});  // headache band
  Stroke(area, {QPoint(136, 64), QPoint(140, 84), QPoint(142, 104)});
}

}  // namespace

// Exits with 2 when no folder is given and 1 when the main window cannot be made; otherwise it
// exits with 0 after the last screenshot.
int main(int argc, char** argv) {
  TKuvoApplication app(argc, argv);
  DemoSetUp(app);
  if (argc < 2) {
    std::fprintf(stderr, "usage: visits_ui_demo FOLDER\n");
    return 2;
  }
  const QString folder = DemoFolder(argv[1]);
  // The practice lives in this temporary folder. mainForm is declared after it, so the form is
  // destroyed before the folder is removed on return.
  QTemporaryDir data;
  const std::unique_ptr<TFormMain> mainForm = DemoMainForm(data.path());
  if (!mainForm) {
    return 1;
  }
  TFormMain& form = *mainForm;
  const TDemoPractice practice = FillPractice(form);
  form.setGeometry(0, 0, 1280, 800);
  form.show();
  form.ShowPage(pnClientData);
  form.Requests().openVisit(practice.firstVisit);
  // The cast relies on the visit page panel being a TVisitPage.
  auto* page = static_cast<TVisitPage*>(form.PagePanel(pnVisit));
  // Waits before drawing, so the strokes land on the chart as laid out on the shown page.
  DemoPause(300);
  DrawChart(*page->Frame());
  // Saving stores the drawing and clears the area's dirty mark before the layout is changed below.
  page->Frame()->Save();
  DemoScreenshot(folder + QStringLiteral("/visit-page.png"));

  page->Frame()->findChild<QTabWidget*>(QStringLiteral("PageControlVisit"))->setCurrentIndex(1);
  DemoScreenshot(folder + QStringLiteral("/visit-page-tab2.png"));
  page->Frame()->findChild<QTabWidget*>(QStringLiteral("PageControlVisit"))->setCurrentIndex(2);
  DemoScreenshot(folder + QStringLiteral("/visit-page-tab3.png"));
  // Returns to the first tab, so the later layouts start from the same page as the first
  // screenshot.
  page->Frame()->findChild<QTabWidget*>(QStringLiteral("PageControlVisit"))->setCurrentIndex(0);

  // Unchecking "separate tabs" turns the three panels into one scrolling page and stores that
  // choice in the local settings.
  page->Frame()->findChild<QCheckBox*>(QStringLiteral("CheckBoxVisitTabs"))->click();
  page->Frame()
      ->findChild<TVisitPictures*>(QStringLiteral("PanelImages"))
      ->CheckBoxImage(bcBody2)
      ->click();
  DemoPause(200);
  // In the one-page layout the pictures can sit below the visible part, so the panel is scrolled
  // into view before the screenshot.
  page->Frame()
      ->findChild<TKuvoScrollBox*>(QStringLiteral("ScrollBoxVisit"))
      ->ensureWidgetVisible(
          page->Frame()->findChild<TVisitPictures*>(QStringLiteral("PanelImages")), 0, 0);
  DemoScreenshot(folder + QStringLiteral("/visit-page-onepage.png"));
  page->Frame()
      ->findChild<TVisitPictures*>(QStringLiteral("PanelImages"))
      ->CheckBoxImage(bcBlank)
      ->click();
  DemoPause(200);
  page->Frame()
      ->findChild<TKuvoScrollBox*>(QStringLiteral("ScrollBoxVisit"))
      ->ensureWidgetVisible(
          page->Frame()->findChild<TVisitPictures*>(QStringLiteral("PanelImages")), 0, 0);
  DemoScreenshot(folder + QStringLiteral("/visit-page-three-pictures.png"));
  // These three clicks undo the earlier toggles in reverse order. Each click stores the picture
  // and tab choices, so without them the changed choices would stay in the settings.
  page->Frame()
      ->findChild<TVisitPictures*>(QStringLiteral("PanelImages"))
      ->CheckBoxImage(bcBlank)
      ->click();
  page->Frame()
      ->findChild<TVisitPictures*>(QStringLiteral("PanelImages"))
      ->CheckBoxImage(bcBody2)
      ->click();
  page->Frame()->findChild<QCheckBox*>(QStringLiteral("CheckBoxVisitTabs"))->click();

  // The smallest window size is shown, then 1280 x 800 is restored for the separate window.
  form.setGeometry(0, 0, 400, 300);
  DemoScreenshot(folder + QStringLiteral("/visit-page-400x300.png"));
  form.setGeometry(0, 0, 1280, 800);

  // With state 0 and a rectangle on screen, the separate window opens at exactly 240, 40, 900 x
  // 740.
  form.LocalSettings().SetValue(LocalKey::VisitWindowState, 0);
  form.LocalSettings().SetValue(LocalKey::VisitWindowLeft, 240);
  form.LocalSettings().SetValue(LocalKey::VisitWindowTop, 40);
  form.LocalSettings().SetValue(LocalKey::VisitWindowWidth, 900);
  form.LocalSettings().SetValue(LocalKey::VisitWindowHeight, 740);
  TVisitForm* window = page->OpenVisitInWindow(practice.followUp);
  DemoPause(300);
  TBodyChartArea& area =
      *window->Frame()->findChild<TVisitPictures*>(QStringLiteral("PanelImages"))->Area(bcBody1);
  // The pen colour is set on the window's own frame and stays separate from the main editor's red
  // and blue.
  window->Frame()->SetDrawColor(QColor(0x2e, 0x7d, 0x32));
  Stroke(area, Ring(QPoint(318, 66), 16));
  DemoScreenshot(folder + QStringLiteral("/visit-window.png"));
  // Closing saves the follow-up visit, ring included, and stores the window's place over the
  // values written above.
  window->close();
  return 0;
}
