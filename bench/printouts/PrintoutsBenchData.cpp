/*
 * Builds the printouts benchmark's practice: a copy of the invoice benchmark database with
 * practice settings and a few hand-made clients, visits and invoices, added through the program's
 * own record, invoice and settings classes. PrintoutsBenchPractice reuses the copy when both it
 * and its ".ids" file can be read. Otherwise AddPractice fills a ".partial" copy, WriteIds stores
 * the five record IDs and the copy is renamed into place. AddPractice moves the fixed KuvoClock
 * before each block so the records carry the intended dates, and resets it at the end. The
 * body-chart drawings come from BodyChartImage, seeded so the same arguments always draw the same
 * picture.
 */
#include "bench/printouts/PrintoutsBenchData.h"

#include "bench/invoicing/InvoiceBenchData.h"

#include "foundation/Clock.h"
#include "foundation/KuvoError.h"
#include "foundation/Utils.h"
#include "invoicing/Invoice.h"
#include "invoicing/InvoiceCreation.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "records/VisitType.h"
#include "storage/KuvoDatabase.h"
#include "storage/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <random>

namespace {

// Raise when the added data changes, so that cached files are remade.
constexpr int kPrintoutsGeneratorVersion = 1;

// The day the practice's own records are made on.
const TDateTime kToday = TDateTime::FromDate(2026, 5, 20);

// One practice setting, written as a string by AddPractice.
struct TPracticeSetting {
  QLatin1String key;
  const char* value;
};

const TPracticeSetting kSettings[] = {
    {SettingKey::CompanyName, "Osteopatia Aalto"},
    {SettingKey::CompanyAddress, "Hämeenkatu 12 B 4\n33100 Tampere\nPuh. 040 123 4567"},
    {SettingKey::CompanyId, "2345678-9"},
    {SettingKey::BankNames, "Nordea\nOP"},
    {SettingKey::IBANs, "FI79 4405 2020 0360 82\nFI21 1234 5600 0007 85"},
    {SettingKey::BICs, "NDEAFIHH\nOKOYFIHH"},
    {SettingKey::TermsOfPayment, "14 päivää netto"},
    {SettingKey::PeriodForComplaints, "7 päivää"},
};

// AddVisit takes entry index modulo each array's size, so the six reasons and the four
// examinations, treatments and summaries cycle at different rates: index 5 takes reason 5 and
// entry 1 of the others.
const char* const kReasons[] = {"Niska-hartiasärky",        "Alaselkäkipu",
                                "Jännityspäänsärky",        "Olkapään liikerajoitus",
                                "Polven kipu rasituksessa", "Lantion virheasento"};
const char* const kExaminations[] = {
    "Kaularangan liikkuvuus rajoittunut oikealle kiertäessä. Trapezius-lihaksen yläosa aristaa "
    "palpoiden molemmin puolin, oikealla enemmän.",
    "Lannerangan ojennus kivulias, eteentaivutus sormet 15 cm lattiasta. SLR negatiivinen "
    "molemmin puolin. Lantio kallistunut vasemmalle.",
    "Olkanivelen loitonnus 150 astetta, kipukaari 80-120 astetta. Rotaattorikalvosimen "
    "voimat normaalit.",
    "Polvilumpion liike jäykkä, reisilihaksen ulkoreuna kireä. Nivelsiteet tukevat."};
const char* const kTreatments[] = {
    "Pehmytkudoskäsittely niska-hartiaseudulle, kaularangan mobilisaatio. Kotiohjeeksi "
    "venyttelyt kahdesti päivässä.",
    "Lannerangan ja SI-nivelten mobilisaatio, lantion lihastasapainon harjoitteet. Ohjattu "
    "kävelylenkit.",
    "Olkanivelen mobilisaatio ja lapaluun hallinnan harjoitteet kuminauhalla.",
    "Reiden ulkosivun faskiakäsittely, kuormituksen säätely ja kyykkyharjoitteet."};
const char* const kSummaries[] = {"Oireet lievittyneet, jatketaan harjoitteita.",
                                  "Hyvä vaste hoitoon, seuraava käynti kahden viikon päästä.",
                                  "Tilanne ennallaan, tarkistetaan kotiohjeet.", ""};

// A body outline (front or back) with the practitioner's marks.
QImage BodyChartImage(int seed, int chart) {
  // A 360 x 720 white canvas; chart 3 gets a column of seventeen rounded blocks, from y = 80 in
  // steps of 33 down to 608, the other charts a head and an outline.
  QImage image(360, 720, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(90, 90, 90), 3));
  painter.setBrush(Qt::NoBrush);
  if (chart == 3) {
    // The blank canvas: a sketch of a spine.
    for (int i = 0; i < 17; ++i) {
      painter.drawRoundedRect(150, 80 + i * 33, 60, 24, 8, 8);
    }
  } else {
    // The head, centred at x = 180 and reaching down to y = 122, covers the gap the open outline
    // leaves between (160, 120) and (200, 120).
    painter.drawEllipse(QPointF(180, 70), 42, 52);
    // The outline is mirrored about x = 180: each left-hand point (x, y) has (360 - x, y) on the
    // right, e.g. (40, 380) and (320, 380).
    QPainterPath body;
    body.moveTo(160, 120);
    body.lineTo(160, 140);
    body.lineTo(80, 170);
    body.lineTo(40, 380);
    body.lineTo(62, 384);
    body.lineTo(105, 230);
    body.lineTo(112, 400);
    body.lineTo(118, 690);
    body.lineTo(168, 690);
    body.lineTo(180, 430);
    body.lineTo(192, 690);
    body.lineTo(242, 690);
    body.lineTo(248, 400);
    body.lineTo(255, 230);
    body.lineTo(298, 384);
    body.lineTo(320, 380);
    body.lineTo(280, 170);
    body.lineTo(200, 140);
    body.lineTo(200, 120);
    painter.drawPath(body);
  }
  // With chart 1 to 3 and a non-negative seed, seed * 7 + chart differs for each pair, so each
  // pair has its own stream and always draws the same marks.
  std::mt19937 random(static_cast<unsigned>(seed * 7 + chart));
  std::uniform_int_distribution<int> x(90, 270);
  std::uniform_int_distribution<int> y(130, 600);
  painter.setPen(QPen(QColor(200, 30, 30), 5, Qt::SolidLine, Qt::RoundCap));
  // Three red marks, each a circle of radius 14 with a stroke 30 right and 18 down, placed within
  // x 90-270 and y 130-600.
  for (int mark = 0; mark < 3; ++mark) {
    const QPoint at(x(random), y(random));
    painter.drawLine(at, at + QPoint(30, 18));
    painter.drawEllipse(at, 14, 14);
  }
  return image;
}

std::unique_ptr<TInvoice> Invoice(TKuvoDatabase& database, int clientId) {
  auto invoice = CreateInvoiceForClient(database, clientId);
  // A null result throws, so a block whose visits gave no invoice stops the build instead of
  // recording an ID.
  if (!invoice) {
    throw EKuvoError(QStringLiteral("No visits to invoice for client ") +
                     QString::number(clientId));
  }
  return invoice;
}

// A new client through the record class, saved.
std::unique_ptr<TClient> NewClient(TKuvoDatabase& database, const QString& lastName,
                                   const QString& firstNames) {
  // The client is not saved here; each caller sets its other fields and saves it.
  auto client = TClient::CreateNew(database);
  client->SetLastName(lastName);
  client->SetFirstNames(firstNames);
  return client;
}

// A visit of the client on the day, made as "Lisää käynti" makes it.
int AddVisit(TKuvoDatabase& database, int clientId, TDateTime date, int index, bool pictures,
             bool paid, int payment = 6500, int vat = 0,
             const char* description = "Osteopaattinen hoito 45 min") {
  auto visit = TVisit::CreateNew(database, clientId);
  // Called before the setters below, so the payment, texts and measures set after it are the
  // values the visit keeps.
  ChooseVisitTypeForNewVisit(database, *visit);
  visit->SetDate(date);
  visit->SetPayment(payment);
  visit->SetPaymentVAT(vat);
  visit->SetDescription(QString::fromUtf8(description));
  visit->SetReason(QString::fromUtf8(kReasons[index % std::size(kReasons)]));
  visit->SetExamination(QString::fromUtf8(kExaminations[index % std::size(kExaminations)]));
  visit->SetTreatment(QString::fromUtf8(kTreatments[index % std::size(kTreatments)]));
  visit->SetSummary(QString::fromUtf8(kSummaries[index % std::size(kSummaries)]));
  // Only a visit with index 0 gets a history text.
  visit->SetHistory(index == 0 ? QStringLiteral("Oireet alkaneet kolme kuukautta sitten työpisteen "
                                                "vaihdon jälkeen. Ei aiempia vastaavia jaksoja.")
                               : QString());
  visit->SetAge(QStringLiteral("42"));
  visit->SetHeight(QStringLiteral("168"));
  visit->SetWeight(QStringLiteral("64"));
  // Chart 1 unless index % 5 is 1, chart 2 always, chart 3 when index % 3 is 0: index 0 has all
  // three, index 1 only chart 2, index 6 charts 2 and 3.
  if (pictures) {
    // Some visits have only the second or the third drawing.
    if (index % 5 != 1) {
      visit->SetBodyImage(BenchBodyChart(index, 1));
      visit->SetBodyImageFormat(QStringLiteral("png"));
    }
    visit->SetBodyImage2(BenchBodyChart(index, 2));
    visit->SetBodyImage2Format(QStringLiteral("png"));
    if (index % 3 == 0) {
      visit->SetImage3(BenchBodyChart(index, 3));
      visit->SetImage3Format(QStringLiteral("png"));
    }
  }
  if (paid) {
    // A paid visit is paid in full on its own date.
    visit->SetPaid(visit->Payment());
    visit->SetPaidDate(date);
  }
  visit->Save();
  return visit->ID();
}

void AddPractice(const QString& path, TPrintoutsPractice& practice) {
  // The first client's records are made with the clock at 2026-04-10, forty days before kToday.
  KuvoClock::SetFixed(kToday.AddDays(-40));
  TKuvoDatabase database(path);
  TKuvoSettings settings(database);
  for (const TPracticeSetting& setting : kSettings) {
    settings.SetString(setting.key, QString::fromUtf8(setting.value));
  }
  // Stored as integers before any invoice or reminder fee below is made.
  settings.SetInt(SettingKey::InterestOnArrears, 1150);
  settings.SetInt(SettingKey::NotificationFee, 500);
  settings.SetInt(SettingKey::PaymentDays, 14);

  // The client with fifty visits over two years and a full background.
  {
    auto client = NewClient(database, QStringLiteral("Lehtinen"), QStringLiteral("Aino Maria"));
    client->SetAddress(QStringLiteral("Satakunnankatu 18 A 9\n33210 Tampere"));
    client->SetEmail(QStringLiteral("aino.lehtinen@example.fi"));
    client->SetPhone(QStringLiteral("040 765 4321"));
    client->SetDateOfBirth(TDateTime::FromDate(1984, 3, 14));
    client->SetIdentityNumber(QStringLiteral("140384-128N"));
    client->SetPlaceOfBirth(QStringLiteral("Pori"));
    client->SetOccupation(QStringLiteral("graafinen suunnittelija"));
    client->SetGender(1);
    client->SetMaritalStatus(5);
    client->SetBloodType(3);
    client->SetChildren(QStringLiteral("Eetu 2012, Venla 2015"));
    client->SetHeight(QStringLiteral("168"));
    client->SetWeight(QStringLiteral("64"));
    client->SetInitialVisitReason(QStringLiteral("Niska-hartiasärky ja päänsärky"));
    client->SetAdditionalInfo(QStringLiteral("Toivoo aamupäivän aikoja."));
    client->SetActivities(QStringLiteral("Juoksu 3 krt/vko, jooga"));
    client->SetHealthState(QStringLiteral("Hyvä, mieliala hyvä"));
    client->SetStressState(QStringLiteral("Unen laatu vaihteleva, työstressiä ajoittain"));
    client->SetSmokingAndIntoxicants(QStringLiteral("Ei tupakoi, alkoholia satunnaisesti"));
    client->SetAllergies(QStringLiteral("Siitepöly"));
    client->SetFamilyDiseases(QStringLiteral("Verenpainetauti (isä)"));
    client->SetTraumas(QStringLiteral("Whiplash-vamma 2009 liikenneonnettomuudessa"));
    client->SetMedication(QStringLiteral("Ei säännöllistä lääkitystä"));
    client->SetEyesAndEars(QStringLiteral("Lukulasit"));
    client->SetDigestiveSystem(QStringLiteral("Ajoittain närästystä"));
    client->Save();
    practice.clientWithPictures = client->ID();
    for (int i = 0; i < 50; ++i) {
      // Every fifteen days from 2024-04-02, at 9 to 15 o'clock by i % 7: visit 49 falls on
      // 2026-04-07 at 09:00, before the clock's 2026-04-10. All fifty are paid and have drawings;
      // the first is a longer first visit at 8500.
      const TDateTime date = TDateTime::FromDateTime(2024, 4, 2, 9 + i % 7, 0, 0).AddDays(i * 15);
      if (i == 0) {
        AddVisit(database, client->ID(), date, i, true, true, 8500, 0,
                 "Ensikäynti: osteopaattinen tutkimus ja hoito 60 min");
      } else {
        AddVisit(database, client->ID(), date, i, true, true);
      }
    }
  }

  // An adult with three uninvoiced visits: an unsent invoice.
  KuvoClock::SetFixed(kToday);
  {
    auto client = NewClient(database, QStringLiteral("Mäkelä"), QStringLiteral("Juhani Olavi"));
    client->SetAddress(QStringLiteral("Kauppakatu 7 C 21\n40100 Jyväskylä"));
    client->SetEmail(QStringLiteral("juhani.makela@example.fi"));
    client->Save();
    // Three unpaid visits 20, 13 and 6 days before kToday give CreateInvoiceForClient something to
    // take; the invoice is created with the clock at kToday and saved with no status set here.
    AddVisit(database, client->ID(), kToday.AddDays(-20), 0, false, false, 8500, 0,
             "Ensikäynti: osteopaattinen tutkimus ja hoito 60 min");
    for (int i = 1; i < 3; ++i) {
      AddVisit(database, client->ID(), kToday.AddDays(-20 + i * 7), i, false, false);
    }
    auto invoice = Invoice(database, client->ID());
    invoice->Save();
    practice.invoice = invoice->ID();
  }

  // A child whose visits are invoiced from its guardian.
  {
    auto guardian = NewClient(database, QStringLiteral("Nieminen"), QStringLiteral("Sanna"));
    guardian->SetAddress(QStringLiteral("Koivukuja 3\n02100 Espoo"));
    guardian->SetEmail(QStringLiteral("sanna.nieminen@example.fi"));
    guardian->Save();
    auto child = NewClient(database, QStringLiteral("Nieminen"), QStringLiteral("Onni"));
    // The child is linked to the guardian and shares its address; one visit is added for each, and
    // the invoice is created for the child's ID.
    child->SetGuardianID(guardian->ID());
    child->SetAddress(guardian->Address());
    child->Save();
    AddVisit(database, child->ID(), kToday.AddDays(-12), 1, false, false, 5500, 0,
             "Lapsen osteopaattinen hoito 30 min");
    // A massage for the guardian as well, with VAT.
    AddVisit(database, guardian->ID(), kToday.AddDays(-6), 2, false, false, 4900, 2550,
             "Klassinen hieronta 45 min");
    auto invoice = Invoice(database, child->ID());
    invoice->Save();
    practice.guardianInvoice = invoice->ID();
  }

  // A first reminder with its overdue fees, sent two months ago.
  KuvoClock::SetFixed(kToday.AddDays(-60));
  {
    auto client = NewClient(database, QStringLiteral("Salminen"), QStringLiteral("Pekka"));
    client->SetAddress(QStringLiteral("Rantatie 44\n20100 Turku"));
    client->Save();
    for (int i = 0; i < 2; ++i) {
      // Two unpaid visits 70 and 63 days before kToday, invoiced and saved as sent with the clock
      // 60 days back.
      AddVisit(database, client->ID(), kToday.AddDays(-70 + i * 7), i + 2, false, false, 7200);
    }
    auto invoice = Invoice(database, client->ID());
    invoice->SetStatus(isSent);
    invoice->Save();
    // The clock moves to kToday first, so the reminder is saved then and its fees are calculated
    // for kToday from the settings stored above.
    KuvoClock::SetFixed(kToday);
    invoice->SetStatus(isFirstReminder);
    invoice->SetOverdueFees(CalculateOverdueFees(*invoice, settings, kToday));
    invoice->Save();
    practice.reminder = invoice->ID();
  }

  // A paid invoice for the receipt.
  KuvoClock::SetFixed(kToday.AddDays(-30));
  {
    auto client = NewClient(database, QStringLiteral("Heikkinen"), QStringLiteral("Liisa"));
    client->SetAddress(QStringLiteral("Puistokatu 9\n70100 Kuopio"));
    client->Save();
    AddVisit(database, client->ID(), kToday.AddDays(-32), 3, false, false, 8500, 0,
             "Ensikäynti: osteopaattinen tutkimus ja hoito 60 min");
    auto invoice = Invoice(database, client->ID());
    invoice->SetStatus(isSent);
    invoice->Save();
    // Sent 30 days before kToday and marked paid 20 days later, with the clock and the paid date
    // both at kToday - 10.
    KuvoClock::SetFixed(kToday.AddDays(-10));
    invoice->SetPaidDate(kToday.AddDays(-10));
    invoice->SetStatus(isPaid);
    invoice->Save();
    practice.paidInvoice = invoice->ID();
  }
  // Clears the fixed clock for whatever runs after the build.
  KuvoClock::Reset();
}

// The IDs of the practice's own records are kept beside the file.
void WriteIds(const QString& path, const TPrintoutsPractice& practice) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw EKuvoError(QStringLiteral("Cannot write ") + path);
  }
  // One line of five IDs separated by spaces, in the order ReadIds reads them back.
  file.write(QStringLiteral("%1 %2 %3 %4 %5\n")
                 .arg(practice.clientWithPictures)
                 .arg(practice.invoice)
                 .arg(practice.guardianInvoice)
                 .arg(practice.reminder)
                 .arg(practice.paidInvoice)
                 .toLatin1());
}

bool ReadIds(const QString& path, TPrintoutsPractice& practice) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return false;
  }
  // Splitting on spaces leaves the newline on the last ID, which trimmed() removes; any count
  // other than five returns false, so the practice is rebuilt.
  const QStringList ids = QString::fromLatin1(file.readAll()).split(QLatin1Char(' '));
  if (ids.size() != 5) {
    return false;
  }
  practice.clientWithPictures = ids[0].trimmed().toInt();
  practice.invoice = ids[1].trimmed().toInt();
  practice.guardianInvoice = ids[2].trimmed().toInt();
  practice.reminder = ids[3].trimmed().toInt();
  practice.paidInvoice = ids[4].trimmed().toInt();
  return true;
}

}  // namespace

QString BenchBodyChart(int seed, int chart) {
  // BodyChartImage encoded by PictureToBase64, the form AddVisit passes to the visits' image
  // setters.
  return PictureToBase64(BodyChartImage(seed, chart));
}

TPrintoutsPractice PrintoutsBenchPractice() {
  const QString base = InvoiceBenchDatabase();
  const QFileInfo info(base);
  TPrintoutsPractice practice;
  // Set whether the practice is built or read back, since the .ids file does not hold it.
  practice.year = 2025;
  // The invoice database /cache/invoices-v2-200000-records.db gives
  // /cache/printouts-v1-invoices-v2-200000-records.db beside it.
  practice.path =
      info.absolutePath() +
      QStringLiteral("/printouts-v%1-%2").arg(kPrintoutsGeneratorVersion).arg(info.fileName());
  const QString idsPath = practice.path + QStringLiteral(".ids");
  if (QFileInfo::exists(practice.path) && ReadIds(idsPath, practice)) {
    return practice;
  }
  const QString partial = practice.path + QStringLiteral(".partial");
  // A leftover from an interrupted build is removed first, since QFile::copy does not overwrite.
  QFile::remove(partial);
  std::fprintf(stderr, "Adding the practice's printout records into %s ...\n",
               qPrintable(practice.path));
  if (!QFile::copy(base, partial)) {
    throw EKuvoError(QStringLiteral("Cannot copy ") + base);
  }
  AddPractice(partial, practice);
  // The IDs are written before the rename; a database without a readable .ids file is rebuilt on
  // the next call.
  WriteIds(idsPath, practice);
  // The database may already exist when only its .ids file was missing or unreadable, and
  // QFile::rename does not replace an existing file.
  QFile::remove(practice.path);
  if (!QFile::rename(partial, practice.path)) {
    throw EKuvoError(QStringLiteral("Cannot rename ") + partial);
  }
  return practice;
}
