// The change histories as the user reads them: captions for log names,
// values as the pages show them, the stored entries untouched.

#include "foundation/KuvoPoTranslator.h"
#include "foundation/Messages.h"
#include "invoicing/Invoice.h"
#include "records/ChangeLines.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "tests/records/RecordsFixture.h"

#include <QLocale>
#include <QScopeGuard>

#include <algorithm>

namespace {

enum TKind { kClient, kVisit, kInvoice };

TChangeFields FieldsOf(TKind kind) {
  switch (kind) {
    case kClient:
      return TChangeCaptions::ClientFields();
    case kVisit:
      return TChangeCaptions::VisitFields();
    case kInvoice:
      return InvoiceChangeFields();
  }
  return {};
}

QStringList LinesOf(TKind kind, const QString& name, const QString& oldValue,
                    const QString& newValue) {
  TChangeDocument document(QStringLiteral("entry"), 1);
  document.Compare(name, oldValue, newValue);
  return ReadableChangeLines(TChangeEntry(TDateTime(), document.ToXml()), FieldsOf(kind));
}

struct TLineCase {
  TKind kind;
  const char* name;
  QString oldValue;
  QString newValue;
  const char* line;
};

/// One stored element and the line the history shows for it.
TEST(ReadableChangeLines, ValuesAsThePagesShowThem) {
  const QString picture(3000, QLatin1Char('A'));
  const TLineCase cases[] = {
      // Codes by their names; a code outside the list as stored.
      {kInvoice, "status", "2", "5", "Tila: 1. huomautus → Maksettu"},
      {kInvoice, "status", "0", "9", "Tila: Lähettämättä → 9"},
      {kClient, "gender", "0", "1", "Sukupuoli: - → nainen"},
      {kVisit, "formtype", "1", "5", "Tyyppi: Aikuinen, ensimmäinen käynti → Viivästysmaksut"},
      // Dates in the short date format, the time only when there is one;
      // "-" is an empty date.
      {kInvoice, "duedate", "-", "2026-03-24 00:00:00", "Eräpäivä: (tyhjä) → 24.3.2026"},
      {kVisit, "date", "2026-03-10 00:00:00", "2026-03-10 14:30:00",
       "Päivämäärä: 10.3.2026 → 10.3.2026 14.30.00"},
      {kClient, "dateofbirth", "1980-01-02 00:00:00", "-", "Syntymäaika: 2.1.1980 → (tyhjä)"},
      // Money in cents with two decimals; VAT in hundredths of a per cent.
      {kVisit, "payment", "0", "6550", "Maksu: 0,00 → 65,50"},
      {kInvoice, "overduefees", "500", "-1250", "Huomautusmaksu ja korko: 5,00 → -12,50"},
      {kVisit, "paymentvat", "2400", "2550", "ALV: 24 % → 25,5 %"},
      // Flags.
      {kVisit, "deleted", "0", "1", "Poistettu: Ei → Kyllä"},
      {kInvoice, "deleted", "1", "0", "Poistettu: Kyllä → Ei"},
      // Pictures by what happened to them, never their data.
      {kVisit, "bodyimage2", "", picture, "Kuva (Kehotausta 1): (kuva lisätty)"},
      {kVisit, "bodyimage", picture, picture + "B", "Kuva (Kehotausta 2): (kuva muutettu)"},
      {kVisit, "image3", picture, "", "Kuva (Ei taustaa): (kuva poistettu)"},
      // Field sets by the fields' captions.
      {kVisit, "displayfields1", "", "vfDate,vfVisitReason",
       "Näytettävät kentät (Perustiedot): (tyhjä) → Päivämäärä, Käynnin syy"},
      // No guardian is an empty value.
      {kClient, "guardianid", "0", "17", "Huoltaja: (tyhjä) → 17"},
      // Texts as typed, line breaks included.
      {kClient, "lastname", "", "Öhman-Åkerlund", "Sukunimi: (tyhjä) → Öhman-Åkerlund"},
      {kClient, "address", "Katu 1\n00100", "Ääkköskuja 2 B 7\n99999 Äänekoski",
       "Osoite: Katu 1\n00100 → Ääkköskuja 2 B 7\n99999 Äänekoski"},
      {kClient, "additionalmedicalinfo", "", "x",
       "Lisätiedot (Lääketieteellinen tausta): (tyhjä) → x"},
      // A value not of the field's kind, and a name this version does not
      // know (an entry from another version), are shown as stored.
      {kVisit, "paid", "abc", "100", "Maksettu: abc → 1,00"},
      {kVisit, "futurefield", "", "uusi", "futurefield:  → uusi"},
  };
  for (const TLineCase& c : cases) {
    EXPECT_EQ(S(LinesOf(c.kind, c.name, c.oldValue, c.newValue).join('|')), c.line) << c.name;
  }
}

/// Every logged field of the client, the visit and the invoice has a
/// caption of its own (the visit's "birth", which no page shows, keeps its
/// log name).
TEST(ReadableChangeLines, EveryLoggedFieldIsCaptioned) {
  const auto uncaptioned = [](const auto& logged, const TChangeFields& fields) {
    QStringList names;
    QStringList captions;
    for (const auto& field : logged) {
      const QString name = QString::fromLatin1(field.logName);
      const auto found = std::find_if(fields.begin(), fields.end(),
                                      [&](const TChangeField& f) { return f.logName == name; });
      if (found == fields.end()) {
        names << name;
      } else {
        EXPECT_FALSE(captions.contains(found->caption)) << S(found->caption) << " twice";
        captions << found->caption;
      }
    }
    return names;
  };
  EXPECT_EQ(uncaptioned(TClient::LoggedFields(), TChangeCaptions::ClientFields()), QStringList());
  EXPECT_EQ(uncaptioned(TVisit::LoggedFields(), TChangeCaptions::VisitFields()),
            QStringList{"birth"});
  EXPECT_EQ(uncaptioned(TInvoice::LoggedFields(), InvoiceChangeFields()), QStringList());
}

/// One line per element in document order; an entry that cannot be read
/// is one line saying so.
TEST(ReadableChangeLines, WholeEntries) {
  TChangeDocument document(QStringLiteral("invoice"), 4);
  document.Compare("paiddate", "-", "2026-04-01 00:00:00");
  document.Compare("status", "1", "5");
  EXPECT_EQ(ReadableChangeLines(TChangeEntry(TDateTime(), document.ToXml()), InvoiceChangeFields()),
            (QStringList{"Maksupäivä: (tyhjä) → 1.4.2026", "Tila: Lähetetty → Maksettu"}));

  const QStringList broken =
      ReadableChangeLines(TChangeEntry(TDateTime(), "<invoice id=\"4\"><status old="), {});
  ASSERT_EQ(broken.size(), 1);
  EXPECT_TRUE(broken[0].startsWith("Tätä muutosmerkintää ei voi lukea (")) << S(broken[0]);
  EXPECT_TRUE(ReadableChangeLines(TChangeEntry(TDateTime(), QString()), {})
                  .value(0)
                  .startsWith("Tätä muutosmerkintää ei voi lukea ("));
}

/// With the practice in English the captions, names and marks come from
/// the English catalogue the program uses; dates and amounts follow the
/// user's locale.
TEST(ReadableChangeLines, EnglishCatalogue) {
  ASSERT_EQ(S(SetupTranslation("en", SourceDir() + "/translations")), "");
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const auto restore = qScopeGuard([] {
    ResetTranslation();
    QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
  });
  EXPECT_EQ(S(LinesOf(kInvoice, "status", "2", "5").join('|')), "Status: 1st reminder → Paid");
  EXPECT_EQ(S(LinesOf(kVisit, "payment", "", "123456").join('|')), "Fee: (empty) → 1234.56");
  EXPECT_EQ(S(LinesOf(kVisit, "deleted", "0", "1").join('|')), "Deleted: No → Yes");
  EXPECT_EQ(S(LinesOf(kInvoice, "duedate", "-", "2026-03-24 00:00:00").join('|')),
            "Due date: (empty) → 3/24/26");
  EXPECT_EQ(S(LinesOf(kClient, "gender", "1", "2").join('|')), "Gender: female → male");
}

}  // namespace
