// The value handlers of the printouts: every variable name a template may
// use, with the value it prints. Stored templates use these names, letter
// case included.

#include "printouts/Printouts.h"

#include "foundation/Clock.h"
#include "foundation/Messages.h"
#include "foundation/Utils.h"
#include "invoicing/Amounts.h"
#include "invoicing/Invoices.h"
#include "invoicing/EpcQrCode.h"
#include "invoicing/VirtualBarcode.h"
#include "printouts/PrintPages.h"
#include "records/Client.h"
#include "records/Visit.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// Names are looked up in tables built once; each table's entries map a name
// to what gives its value.

template <typename TGetter>
using TNameTable = QHash<QString, TGetter>;

// Builds a lookup table from a fixed array of name and getter pairs, with N deduced from the array
// type so the hash is reserved at its final size. If a name were listed twice, the later entry
// would win, because insert replaces the value of an existing key.
template <typename TGetter, size_t N>
TNameTable<TGetter> MakeTable(const std::pair<const char*, TGetter> (&entries)[N]) {
  TNameTable<TGetter> table;
  table.reserve(static_cast<qsizetype>(N));
  for (const auto& [name, getter] : entries) {
    table.insert(QLatin1String(name), getter);
  }
  return table;
}

// Amounts and percentages as the printouts show them -----------------------------

// Money is printed one way on every printout, grouped as the reader's
// locale groups digits ("1 784,10" in Finnish): GroupedMoneyText and
// GroupedDecimalText. The same texts fill the e-mail placeholders.

QString PercentText(qint64 hundredths) {
  // Percentages are stored in hundredths of a percent, so 2400 becomes 24.0 before
  // ShortestNumberText formats it.
  return ShortestNumberText(hundredths / 100.0);
}

// Every date on the printouts goes through this one helper, so a change of date format here
// reaches all of them.
QString DateText(TDateTime date) {
  return DateTimeToText(date);
}

// Settings -----------------------------------------------------------------------

enum TSettingKind { skText, skPercent };
// The template name is also the settings key. Percent settings are read as integers in hundredths
// and printed through PercentText; the others are read as strings. CompanyId is gated in
// SettingValue before this table is consulted.
constexpr std::pair<const char*, TSettingKind> kSettingEntries[] = {
    {"CompanyName", skText},
    {"CompanyAddress", skText},
    {"CompanyId", skText},
    {"BankNames", skText},
    {"IBANs", skText},
    {"BICs", skText},
    {"TermsOfPayment", skText},
    {"PeriodForComplaints", skText},
    {"InterestOnArrears", skPercent},
    {"VATPercent", skPercent},
};

// Client records -----------------------------------------------------------------

using TClientText = const QString& (TClient::*)() const;
// Plain text fields of a client, each read through a const member function that returns a
// reference. The name is the key stored templates use, so renaming an entry breaks templates that
// use the old name.
constexpr std::pair<const char*, TClientText> kClientTextEntries[] = {
    {"LastName", &TClient::LastName},
    {"FirstNames", &TClient::FirstNames},
    {"Address", &TClient::Address},
    {"Email", &TClient::Email},
    {"Phone", &TClient::Phone},
    {"Occupation", &TClient::Occupation},
    {"Children", &TClient::Children},
    {"IdentityNumber", &TClient::IdentityNumber},
    {"PlaceOfBirth", &TClient::PlaceOfBirth},
    {"AdditionalInfo", &TClient::AdditionalInfo},
    {"InitialVisitReason", &TClient::InitialVisitReason},
    {"Height", &TClient::Height},
    {"Weight", &TClient::Weight},
    {"Activities", &TClient::Activities},
    {"HealthState", &TClient::HealthState},
    {"StressState", &TClient::StressState},
    {"SmokingAndIntoxicants", &TClient::SmokingAndIntoxicants},
    {"Allergies", &TClient::Allergies},
    {"FamilyDiseases", &TClient::FamilyDiseases},
    {"Traumas", &TClient::Traumas},
    {"Medication", &TClient::Medication},
    {"EyesAndEars", &TClient::EyesAndEars},
    {"HeartAndCirculatory", &TClient::HeartAndCirculatory},
    {"RespiratoryAndSkin", &TClient::RespiratoryAndSkin},
    {"DigestiveSystem", &TClient::DigestiveSystem},
    {"UrinarySystem", &TClient::UrinarySystem},
    {"GynecologyUrology", &TClient::GynecologyUrology},
    {"Neurology", &TClient::Neurology},
    {"Endochrinology", &TClient::Endochrinology},
    {"AdditionalMedicalInfo", &TClient::AdditionalMedicalInfo},
};

using TClientDate = TDateTime (*)(const TClient&);
// Captureless lambdas convert to the plain function pointer type TClientDate; SettingValue's
// sibling ClientRecordValue formats their result with DateText.
constexpr std::pair<const char*, TClientDate> kClientDateEntries[] = {
    {"DateOfBirth", [](const TClient& c) { return c.DateOfBirth(); }},
    {"CreateDate", [](const TClient& c) { return c.CreateDate(); }},
    {"ChangeDate", [](const TClient& c) { return c.ChangeDate(); }},
    {"FirstVisitDate", [](const TClient& c) { return c.FirstVisitDate(); }},
    {"LastVisitDate", [](const TClient& c) { return c.LastVisitDate(); }},
};

// The coded fields: their code, and the list whose item the client printouts
// show for it.
struct TClientCode {
  // Reads the stored number of the coded field.
  int (TClient::*code)() const;
  // Returns the list whose item at that number is printed; a number outside the list prints as
  // empty text, since QList::value returns a default value there.
  QStringList (*texts)();
};
const std::pair<const char*, TClientCode> kClientCodeEntries[] = {
    {"MaritalStatus", {&TClient::MaritalStatus, &MaritalStatusTexts}},
    {"BloodType", {&TClient::BloodType, &BloodTypeTexts}},
    {"Gender", {&TClient::Gender, &GenderTexts}},
};

// Visits -------------------------------------------------------------------------

using TVisitText = const QString& (TVisit::*)() const;
// Every visit name starts with "Visit", so the client and invoice handlers can pass unclaimed
// names of that form on to VisitValue. A name need not match its member, as VisitWorkHypothesis
// reads Diagnosis.
constexpr std::pair<const char*, TVisitText> kVisitTextEntries[] = {
    {"VisitReason", &TVisit::Reason},
    {"VisitPainAssessment", &TVisit::PainAssessment},
    {"VisitHistory", &TVisit::History},
    {"VisitIrritatingFactors", &TVisit::IrritatingFactors},
    {"VisitMitigatingFactors", &TVisit::MitigatingFactors},
    {"VisitAdditionalInfo", &TVisit::AdditionalInfo},
    {"VisitExamination", &TVisit::Examination},
    {"VisitWorkHypothesis", &TVisit::Diagnosis},
    {"VisitPrognosis", &TVisit::Prognosis},
    {"VisitPlan", &TVisit::Plan},
    {"VisitTreatment", &TVisit::Treatment},
    {"VisitBirth", &TVisit::Birth},
    {"VisitHeight", &TVisit::Height},
    {"VisitWeight", &TVisit::Weight},
    {"VisitAge", &TVisit::Age},
    {"VisitDescription", &TVisit::Description},
    {"VisitEtiology", &TVisit::Etiology},
    {"VisitSignificantFindings", &TVisit::SignificantFindings},
    {"VisitSpecialConsiderations", &TVisit::SpecialConsiderations},
    {"VisitSummary", &TVisit::Summary},
    {"VisitChanges", &TVisit::Changes},
    {"VisitInterview", &TVisit::Interview},
};

// Visit values that VisitValue computes in its switch rather than reading as text: the dates, the
// paid flag and the payment figures.
enum TVisitOther {
  voDate,
  voCreateDate,
  voChangeDate,
  voPaid,
  voPayment,
  voPaymentVATPercent,
  voVATlessPayment,
  voPaymentVAT,
};
constexpr std::pair<const char*, TVisitOther> kVisitOtherEntries[] = {
    {"VisitDate", voDate},
    {"VisitCreateDate", voCreateDate},
    {"VisitChangeDate", voChangeDate},
    {"VisitPaid", voPaid},
    {"VisitPayment", voPayment},
    {"VisitPaymentVATPercent", voPaymentVATPercent},
    {"VisitVATlessPayment", voVATlessPayment},
    {"VisitPaymentVAT", voPaymentVAT},
};

// Client handler names besides the settings and the record -----------------------

enum TClientOther {
  // Values taken from the client search terms and from the visit field cursor of the printout
  // state, not from a client record. The two VisitField names start with "Visit" too, but they are
  // matched here before ClientValue reaches its visit fallback.
  coSearchName,
  coSearchVisitReason,
  coSearchDeleted,
  coSearchVisitRangeBegin,
  coSearchVisitRangeEnd,
  coSearchAddress,
  coSearchIdentityNumber,
  coSearchOccupation,
  coVisitFieldCaption,
  coVisitFieldContents,
};
constexpr std::pair<const char*, TClientOther> kClientOtherEntries[] = {
    {"SearchName", coSearchName},
    {"SearchVisitReason", coSearchVisitReason},
    {"SearchDeleted", coSearchDeleted},
    {"SearchVisitRangeBegin", coSearchVisitRangeBegin},
    {"SearchVisitRangeEnd", coSearchVisitRangeEnd},
    {"SearchAddress", coSearchAddress},
    {"SearchIdentityNumber", coSearchIdentityNumber},
    {"SearchOccupation", coSearchOccupation},
    {"VisitFieldCaption", coVisitFieldCaption},
    {"VisitFieldContents", coVisitFieldContents},
};

// Invoice handler names -------------------------------------------------------------

enum TInvoiceName {
  // The ten Search names come first; InvoiceRecordValue answers them without a shown invoice,
  // while the Invoice names after them need one.
  inSearchInvoiceStatus,
  inSearchClientName,
  inSearchVisitReason,
  inSearchReferenceNumber,
  inSearchVisitDateRange,
  inSearchInvoiceSendDateRange,
  inSearchUserName,
  inSearchField,
  inSearchValue,
  inSearchTerms,
  inInvoiceName,
  inInvoiceAddress,
  inInvoicePhone,
  inInvoiceEmail,
  inInvoiceDate,
  inInvoiceNumber,
  inInvoiceDueDate,
  inInvoiceTotalPayment,
  inInvoiceTotalVAT,
  inInvoiceVATlessTotalPayment,
  inInvoiceOriginalTotalPayment,
  inInvoiceOriginalTotalVAT,
  inInvoiceOriginalVATlessTotalPayment,
  inInvoiceTotalPaid,
  inInvoiceTotalVATPaid,
  inInvoiceVATlessTotalPaid,
  inInvoiceReferenceNumber,
  inInvoiceOverdueFees,
  inInvoiceVirtualBarcode,
  inInvoiceVirtualBarcodeNoDueDate,
  inInvoiceEpcQrCode,
};
constexpr std::pair<const char*, TInvoiceName> kInvoiceEntries[] = {
    {"SearchInvoiceStatus", inSearchInvoiceStatus},
    {"SearchClientName", inSearchClientName},
    {"SearchVisitReason", inSearchVisitReason},
    {"SearchReferenceNumber", inSearchReferenceNumber},
    {"SearchVisitDateRange", inSearchVisitDateRange},
    {"SearchInvoiceSendDateRange", inSearchInvoiceSendDateRange},
    {"SearchUserName", inSearchUserName},
    {"SearchField", inSearchField},
    {"SearchValue", inSearchValue},
    {"SearchTerms", inSearchTerms},
    {"InvoiceName", inInvoiceName},
    {"InvoiceAddress", inInvoiceAddress},
    {"InvoicePhone", inInvoicePhone},
    {"InvoiceEmail", inInvoiceEmail},
    {"InvoiceDate", inInvoiceDate},
    {"InvoiceNumber", inInvoiceNumber},
    {"InvoiceDueDate", inInvoiceDueDate},
    {"InvoiceTotalPayment", inInvoiceTotalPayment},
    {"InvoiceTotalVAT", inInvoiceTotalVAT},
    {"InvoiceVATlessTotalPayment", inInvoiceVATlessTotalPayment},
    {"InvoiceOriginalTotalPayment", inInvoiceOriginalTotalPayment},
    {"InvoiceOriginalTotalVAT", inInvoiceOriginalTotalVAT},
    {"InvoiceOriginalVATlessTotalPayment", inInvoiceOriginalVATlessTotalPayment},
    {"InvoiceTotalPaid", inInvoiceTotalPaid},
    {"InvoiceTotalVATPaid", inInvoiceTotalVATPaid},
    {"InvoiceVATlessTotalPaid", inInvoiceVATlessTotalPaid},
    {"InvoiceReferenceNumber", inInvoiceReferenceNumber},
    {"InvoiceOverdueFees", inInvoiceOverdueFees},
    {"InvoiceVirtualBarcode", inInvoiceVirtualBarcode},
    {"InvoiceVirtualBarcodeNoDueDate", inInvoiceVirtualBarcodeNoDueDate},
    {"InvoiceEpcQrCode", inInvoiceEpcQrCode},
};

// Values of the invoice line at m_state.itemCursor: per-item amounts print as stored, and the
// totals multiply them by the count.
enum TItemName {
  itDescription,
  itCount,
  itPaymentPerItem,
  itOriginalPaymentPerItem,
  itPaidPerItem,
  itVATPercent,
  itTotalPayment,
  itOriginalTotalPayment,
  itTotalPaid,
};
constexpr std::pair<const char*, TItemName> kItemEntries[] = {
    {"ItemDescription", itDescription},
    {"ItemCount", itCount},
    {"ItemPaymentPerItem", itPaymentPerItem},
    {"ItemOriginalPaymentPerItem", itOriginalPaymentPerItem},
    {"ItemPaidPerItem", itPaidPerItem},
    {"ItemVATPercent", itVATPercent},
    {"ItemTotalPayment", itTotalPayment},
    {"ItemOriginalTotalPayment", itOriginalTotalPayment},
    {"ItemTotalPaid", itTotalPaid},
};

// Monthly figures ---------------------------------------------------------------------

using TMonthlyFigure = int TMonthlyFigures::*;
// Pointers to int data members of TMonthlyFigures, read from the current figures in MonthlyValue.
// A name need not match its member, as "Visits" reads TotalVisits.
constexpr std::pair<const char*, TMonthlyFigure> kMonthlyEntries[] = {
    {"NewClients", &TMonthlyFigures::NewClients},
    {"Visits", &TMonthlyFigures::TotalVisits},
    {"PaidVisits", &TMonthlyFigures::PaidVisits},
    {"PaidAmount", &TMonthlyFigures::PaidAmount},
    {"CashPaidVisits", &TMonthlyFigures::CashPaidVisits},
    {"CashPaidAmount", &TMonthlyFigures::CashPaidAmount},
    {"PaidVisitsZeroVAT", &TMonthlyFigures::PaidVisitsZeroVAT},
    {"PaidAmountZeroVAT", &TMonthlyFigures::PaidAmountZeroVAT},
    {"CashPaidVisitsZeroVAT", &TMonthlyFigures::CashPaidVisitsZeroVAT},
    {"CashPaidAmountZeroVAT", &TMonthlyFigures::CashPaidAmountZeroVAT},
    {"PaidVisitsNonZeroVAT", &TMonthlyFigures::PaidVisitsNonZeroVAT},
    {"PaidAmountNonZeroVAT", &TMonthlyFigures::PaidAmountNonZeroVAT},
    {"CashPaidVisitsNonZeroVAT", &TMonthlyFigures::CashPaidVisitsNonZeroVAT},
    {"CashPaidAmountNonZeroVAT", &TMonthlyFigures::CashPaidAmountNonZeroVAT},
    {"PaidVAT", &TMonthlyFigures::PaidVAT},
    {"CashPaidVAT", &TMonthlyFigures::CashPaidVAT},
};

// The tables, built on first use.
struct TTables {
  // Each table is built from its array when the single TTables instance is constructed inside
  // Tables().
  TNameTable<TSettingKind> settings = MakeTable(kSettingEntries);
  TNameTable<TClientText> clientTexts = MakeTable(kClientTextEntries);
  TNameTable<TClientDate> clientDates = MakeTable(kClientDateEntries);
  TNameTable<TClientCode> clientCodes = MakeTable(kClientCodeEntries);
  TNameTable<TVisitText> visitTexts = MakeTable(kVisitTextEntries);
  TNameTable<TVisitOther> visitOthers = MakeTable(kVisitOtherEntries);
  TNameTable<TClientOther> clientOthers = MakeTable(kClientOtherEntries);
  TNameTable<TInvoiceName> invoice = MakeTable(kInvoiceEntries);
  TNameTable<TItemName> items = MakeTable(kItemEntries);
  TNameTable<TMonthlyFigure> monthly = MakeTable(kMonthlyEntries);
};

const TTables& Tables() {
  // A function-local static is built on the first call, and C++ runs that construction once even
  // when first calls overlap; later calls return the same tables.
  static const TTables tables;
  return tables;
}

template <typename TGetter>
bool Find(const TNameTable<TGetter>& table, const QString& name, TGetter& getter) {
  // The getter is copied out only on a hit. On a miss it is left as it was, so callers must test
  // the result before using it.
  const auto found = table.constFind(name);
  if (found == table.constEnd()) {
    return false;
  }
  getter = *found;
  return true;
}

// The first account of the IBANs setting (one per line).
QString FirstIban(const QString& ibans) {
  // Splits on runs of carriage returns and line feeds and trims each line, so "  A1 \r\n\r\nB2"
  // yields "A1". A setting with no non-blank line gives an empty string.
  static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
  for (const QString& line : ibans.split(breaks, Qt::SkipEmptyParts)) {
    if (!line.trimmed().isEmpty()) {
      return line.trimmed();
    }
  }
  return QString();
}

bool StartsWithVisit(const QString& name) {
  // A case-sensitive prefix test that decides which unclaimed names are offered to VisitValue.
  return name.startsWith(QLatin1String("Visit"));
}

}  // namespace

// Shared parts ------------------------------------------------------------------------

bool TPrintouts::SettingValue(const QString& name, TReportValue& value, bool withCompanyId) const {
  // CompanyId and CompanyIdPrefix are withheld when withCompanyId is false. Returning false lets
  // the caller try its own names, so on the monthly printout these names print nothing.
  const bool isCompanyId =
      name == QLatin1String("CompanyId") || name == QLatin1String("CompanyIdPrefix");
  if (isCompanyId && !withCompanyId) {
    return false;
  }
  // The prefix is the localized "rscompanyidprefix" message plus a space, or empty text when no
  // company id is set, so a template can place the prefix before the id without leaving a bare
  // label.
  if (name == QLatin1String("CompanyIdPrefix")) {
    const bool noId = m_settings.GetString(SettingKey::CompanyId, QString()).isEmpty();
    value.SetText(noId ? QString() : Msg("rscompanyidprefix") + QLatin1Char(' '));
    return true;
  }
  TSettingKind kind;
  if (!Find(Tables().settings, name, kind)) {
    return false;
  }
  // For example, a stored VATPercent of 2400 prints through PercentText as 24.
  if (kind == skPercent) {
    value.SetText(PercentText(m_settings.GetInt(name, 0)));
  } else {
    value.SetText(m_settings.GetString(name, QString()));
  }
  return true;
}

// Resolves a client name in a fixed order: text fields, then dates, then coded fields, then the
// few computed names. It returns false only for names that belong to none of these. With a null
// client it still returns true for a client name and leaves value untouched, which lets
// InvoiceValue test a name before loading the client.
bool TPrintouts::ClientRecordValue(const TClient* client, const QString& name, TReportValue& value,
                                   bool codesAsText) const {
  const TTables& tables = Tables();
  TClientText text;
  TClientDate date;
  TClientCode code;
  const bool isText = Find(tables.clientTexts, name, text);
  const bool isDate = !isText && Find(tables.clientDates, name, date);
  const bool isCode = !isText && !isDate && Find(tables.clientCodes, name, code);
  // Guardian counts as a client name only when codesAsText is true, so the invoice printouts,
  // which pass false, never treat it as one.
  const bool isOther =
      !isText && !isDate && !isCode &&
      (name == QLatin1String("ID") || name == QLatin1String("Name") ||
       name == QLatin1String("NameAndAddress") || name == QLatin1String("Deleted") ||
       (codesAsText && name == QLatin1String("Guardian")));
  if (!isText && !isDate && !isCode && !isOther) {
    return false;
  }
  if (client == nullptr) {
    return true;
  }
  if (isText) {
    value.SetText((client->*text)());
  } else if (isDate) {
    value.SetText(DateText(date(*client)));
  } else if (isCode) {
    const int number = (client->*code.code)();
    // Client printouts print the item text from the list, and invoice printouts get the raw
    // number.
    if (codesAsText) {
      value.SetText(code.texts().value(number));
    } else {
      value.SetInteger(number);
    }
  } else if (name == QLatin1String("ID")) {
    value.SetText(QString::number(client->ID()));
  } else if (name == QLatin1String("Name")) {
    // JoinNonEmpty joins the last name and first names. NameAndAddress adds a CR LF break before
    // the address.
    value.SetText(JoinNonEmpty(client->LastName(), client->FirstNames()));
  } else if (name == QLatin1String("NameAndAddress")) {
    value.SetText(JoinNonEmpty(client->LastName(), client->FirstNames()) + QStringLiteral("\r\n") +
                  client->Address());
  } else if (name == QLatin1String("Deleted")) {
    value.SetBoolean(client->Deleted());
  } else if (client->GuardianID() != 0) {
    const auto guardian = TClient::Load(m_database, client->GuardianID());
    value.SetText(JoinNonEmpty(guardian->LastName(), guardian->FirstNames()));
  } else {
    value.SetText(QString());
  }
  return true;
}

// Text names print the field as stored, and the other names go through the switch. As in
// ClientRecordValue, a known name with a null visit returns true without setting value.
bool TPrintouts::VisitValue(const TVisit* visit, const QString& name, TReportValue& value) const {
  const TTables& tables = Tables();
  TVisitText text;
  TVisitOther other;
  const bool isText = Find(tables.visitTexts, name, text);
  // other is assigned only when the text lookup fails, and the switch that reads it runs only in
  // that case.
  if (!isText && !Find(tables.visitOthers, name, other)) {
    return false;
  }
  if (visit == nullptr) {
    return true;
  }
  if (isText) {
    value.SetText((visit->*text)());
    return true;
  }
  const qint64 payment = visit->Payment();
  // Payment and PaymentVAT are in hundredths, so the rate divides by 10000. For a payment of 12400
  // with PaymentVAT 2400, withoutVat is 12400 / 1.24 = 10000, printed with two decimals as 100,00,
  // and the VAT part is 2400, printed as 24,00.
  const double withoutVat = payment / (1.0 + visit->PaymentVAT() / 10000.0);
  switch (other) {
    case voDate:
      value.SetText(DateText(visit->Date()));
      break;
    case voCreateDate:
      value.SetText(DateText(visit->CreateDate()));
      break;
    case voChangeDate:
      value.SetText(DateText(visit->ChangeDate()));
      break;
    case voPaid:
      // Paid is set as an integer rather than text, unlike the other visit values.
      value.SetInteger(visit->Paid());
      break;
    case voPayment:
      value.SetText(GroupedMoneyText(payment));
      break;
    case voPaymentVATPercent:
      value.SetText(PercentText(visit->PaymentVAT()));
      break;
    case voVATlessPayment:
      value.SetText(GroupedDecimalText(withoutVat / 100.0, 2));
      break;
    case voPaymentVAT:
      value.SetText(GroupedDecimalText((payment - withoutVat) / 100.0, 2));
      break;
  }
  return true;
}

// Client values -----------------------------------------------------------------------

void TPrintouts::ClientValue(const QString& name, TReportValue& value) {
  // The order matters: settings first, then the search and visit-field names, then the shown
  // client's record, and last the current visit. A name claimed by an earlier step never reaches
  // the later ones.
  if (SettingValue(name, value, true)) {
    return;
  }
  TClientOther other;
  if (Find(Tables().clientOthers, name, other)) {
    const TClientSearchTerms terms = m_pages.ClientSearchTerms();
    // When the cursor is outside visitFields, haveField is false and field falls back to vfDate
    // only so that it holds a value. In that case the two VisitField cases set nothing.
    const int cursor = m_state.visitFieldCursor;
    const bool haveField = cursor >= 0 && cursor < static_cast<int>(m_state.visitFields.size());
    const auto field =
        haveField ? static_cast<TVisitFieldType>(m_state.visitFields[static_cast<size_t>(cursor)])
                  : vfDate;
    switch (other) {
      case coSearchName:
        value.SetText(terms.name);
        break;
      case coSearchVisitReason:
        value.SetText(terms.visitReason);
        break;
      case coSearchDeleted:
        value.SetBoolean(terms.showDeleted);
        break;
      case coSearchVisitRangeBegin:
        value.SetText(DateText(terms.visitBegin));
        break;
      case coSearchVisitRangeEnd:
        value.SetText(DateText(terms.visitEnd));
        break;
      case coSearchAddress:
        value.SetText(terms.address);
        break;
      case coSearchIdentityNumber:
        value.SetText(terms.identityNumber);
        break;
      case coSearchOccupation:
        value.SetText(terms.occupation);
        break;
      case coVisitFieldCaption:
        if (haveField) {
          value.SetText(VisitFieldCaption(field));
        }
        break;
      case coVisitFieldContents:
        if (haveField) {
          // The contents also need a current visit; without one the value stays unset.
          if (const TVisit* visit = CurrentVisit()) {
            value.SetText(visit->FieldText(field));
          }
        }
        break;
    }
    return;
  }
  // The shown client may be null, and a client name then returns here with the value unset.
  if (ClientRecordValue(m_pages.ShownClient(), name, value, true)) {
    return;
  }
  // Only names that still have no value and start with "Visit" go to VisitValue. Names it does not
  // know leave the value unset.
  if (value.IsNull() && StartsWithVisit(name)) {
    VisitValue(CurrentVisit(), name, value);
  }
}

// Invoice values ----------------------------------------------------------------------

bool TPrintouts::InvoiceRecordValue(const QString& name, TReportValue& value) {
  // Returns false only for names outside the invoice table. Every invoice name returns true, even
  // when nothing could be printed, so InvoiceValue stops at this handler.
  TInvoiceName which;
  if (!Find(Tables().invoice, name, which)) {
    return false;
  }
  const TInvoices& search = m_pages.InvoiceSearch();
  // The label and value pairs of the search terms; searchTermCursor chooses the pair that
  // SearchField and SearchValue print.
  const auto& pairs = m_state.searchTerms;
  const int cursor = m_state.searchTermCursor;
  const bool havePair = cursor >= 0 && cursor < static_cast<int>(pairs.size());
  switch (which) {
    case inSearchInvoiceStatus:
      value.SetText(InvoiceSearchStatusText(search.Status()));
      return true;
    case inSearchClientName:
      value.SetText(search.Name());
      return true;
    case inSearchVisitReason:
      value.SetText(search.VisitReason());
      return true;
    case inSearchReferenceNumber:
      value.SetText(search.ReferenceNumber());
      return true;
    case inSearchVisitDateRange:
      // A range prints as its two dates joined by " - ".
      value.SetText(DateText(search.VisitDateFrom()) + QStringLiteral(" - ") +
                    DateText(search.VisitDateTo()));
      return true;
    case inSearchInvoiceSendDateRange:
      value.SetText(DateText(search.SendDateFrom()) + QStringLiteral(" - ") +
                    DateText(search.SendDateTo()));
      return true;
    case inSearchUserName:
      // The invoice search has no user-name term.
      value.SetText(QString());
      return true;
    case inSearchField:
      if (havePair) {
        value.SetText(pairs[static_cast<size_t>(cursor)].label);
      }
      return true;
    case inSearchValue:
      if (havePair) {
        value.SetText(pairs[static_cast<size_t>(cursor)].value);
      }
      return true;
    case inSearchTerms: {
      QString text;
      // Prints every pair as a "label: value" line, joined by line feeds with no trailing break.
      // No pairs gives empty text.
      for (size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0) {
          text += QLatin1Char('\n');
        }
        text += pairs[i].label + QStringLiteral(": ") + pairs[i].value;
      }
      value.SetText(text);
      return true;
    }
    default:
      break;
  }
  // The names after the search ones need the shown invoice. Without one, the name is still claimed
  // and the value stays unset.
  const TInvoice* invoice = m_pages.ShownInvoice();
  if (invoice == nullptr) {
    return true;
  }
  // Overdue fees are added only to the three totals with VAT (payment, original and paid), never
  // to the VAT or VAT-less totals. With unpaid lines of 10000 and fees of 500, InvoiceTotalPayment
  // prints 10500 in money form, while InvoiceVATlessTotalPayment ignores the fees.
  const qint64 fees = invoice->OverdueFees();
  // The totals of TInvoice (OpenTotal, OriginalTotal, PaidTotal) from the
  // lines the printout read.
  const auto total = [this](TInvoiceLineAmount amount, TPaymentTotalType type) {
    // Each call sums the printout's item lines afresh, choosing which line amount to use (unpaid,
    // price or paid) and which part of it to total.
    return InvoiceLinesTotal(ShownInvoiceItems(), amount, type);
  };
  switch (which) {
    case inInvoiceName:
      value.SetText(invoice->Name());
      break;
    case inInvoiceAddress:
      value.SetText(invoice->Address());
      break;
    case inInvoicePhone:
      value.SetText(invoice->Phone());
      break;
    case inInvoiceEmail:
      value.SetText(invoice->Email());
      break;
    case inInvoiceDate:
      // The invoice date is the day of printing, taken from KuvoClock, not a date stored on the
      // invoice.
      value.SetText(DateText(KuvoClock::Today()));
      break;
    case inInvoiceNumber:
      value.SetText(QString::number(invoice->InvoiceNumber()));
      break;
    case inInvoiceDueDate:
      value.SetText(DateText(invoice->DueDate()));
      break;
    case inInvoiceTotalPayment:
      value.SetText(GroupedMoneyText(total(ilaUnpaid, pttTotalWithVAT) + fees));
      break;
    case inInvoiceTotalVAT:
      value.SetText(GroupedMoneyText(total(ilaUnpaid, pttOnlyVATAmount)));
      break;
    case inInvoiceVATlessTotalPayment:
      value.SetText(GroupedMoneyText(total(ilaUnpaid, pttTotalWithoutVAT)));
      break;
    case inInvoiceOriginalTotalPayment:
      value.SetText(GroupedMoneyText(total(ilaPrice, pttTotalWithVAT) + fees));
      break;
    case inInvoiceOriginalTotalVAT:
      value.SetText(GroupedMoneyText(total(ilaPrice, pttOnlyVATAmount)));
      break;
    case inInvoiceOriginalVATlessTotalPayment:
      value.SetText(GroupedMoneyText(total(ilaPrice, pttTotalWithoutVAT)));
      break;
    case inInvoiceTotalPaid:
      value.SetText(GroupedMoneyText(total(ilaPaid, pttTotalWithVAT) + fees));
      break;
    case inInvoiceTotalVATPaid:
      value.SetText(GroupedMoneyText(total(ilaPaid, pttOnlyVATAmount)));
      break;
    case inInvoiceVATlessTotalPaid:
      value.SetText(GroupedMoneyText(total(ilaPaid, pttTotalWithoutVAT)));
      break;
    case inInvoiceReferenceNumber:
      value.SetText(invoice->ReferenceNumber());
      break;
    case inInvoiceOverdueFees:
      value.SetText(GroupedMoneyText(fees));
      break;
    case inInvoiceVirtualBarcode:
    case inInvoiceVirtualBarcodeNoDueDate: {
      // The bank barcode of the transfer form: the first account of the
      // settings and the amount the form asks for. A reminder is due at once,
      // so its code may leave the due date out.
      const QString code =
          VirtualBarcode(FirstIban(m_settings.GetString(SettingKey::IBANs, QString())),
                         total(ilaUnpaid, pttTotalWithVAT) + fees, invoice->ReferenceNumber(),
                         which == inInvoiceVirtualBarcode ? invoice->DueDate() : TDateTime());
      // When VirtualBarcode returns an empty string, the value is left null instead of being set
      // to empty text.
      if (!code.isEmpty()) {
        value.SetText(code);
      }
      break;
    }
    case inInvoiceEpcQrCode: {
      // The SEPA transfer QR code beside the bank barcode: the same account
      // (with the BIC of the same line) and amount.
      const QString code = EpcQrPayload(
          FirstIban(m_settings.GetString(SettingKey::BICs, QString())),
          m_settings.GetString(SettingKey::CompanyName, QString()),
          FirstIban(m_settings.GetString(SettingKey::IBANs, QString())),
          total(ilaUnpaid, pttTotalWithVAT) + fees, invoice->ReferenceNumber());
      // As with the barcode, an empty payload leaves the value null.
      if (!code.isEmpty()) {
        value.SetText(code);
      }
      break;
    }
    default:
      break;
  }
  return true;
}

bool TPrintouts::ItemValue(const QString& name, TReportValue& value) const {
  TItemName which;
  if (!Find(Tables().items, name, which)) {
    return false;
  }
  // A cursor outside the items still claims the name but leaves the value unset.
  const int cursor = m_state.itemCursor;
  if (cursor < 0 || cursor >= static_cast<int>(m_state.items.size())) {
    return true;
  }
  const TInvoiceItem& item = m_state.items[static_cast<size_t>(cursor)];
  // Count is held as qint64, so each count-times-amount product below is computed in 64 bits. For
  // example, a count of 3 and an Unpaid of 2000 give an ItemTotalPayment of 6000.
  const qint64 count = item.Count;
  switch (which) {
    case itDescription:
      value.SetText(item.Description);
      break;
    case itCount:
      value.SetText(QString::number(item.Count));
      break;
    case itPaymentPerItem:
      value.SetText(GroupedMoneyText(item.Unpaid));
      break;
    case itOriginalPaymentPerItem:
      value.SetText(GroupedMoneyText(item.Price));
      break;
    case itPaidPerItem:
      value.SetText(GroupedMoneyText(item.Paid));
      break;
    case itVATPercent:
      value.SetText(PercentText(item.VAT));
      break;
    case itTotalPayment:
      value.SetText(GroupedMoneyText(count * item.Unpaid));
      break;
    case itOriginalTotalPayment:
      value.SetText(GroupedMoneyText(count * item.Price));
      break;
    case itTotalPaid:
      value.SetText(GroupedMoneyText(count * item.Paid));
      break;
  }
  return true;
}

void TPrintouts::InvoiceValue(const QString& name, TReportValue& value) {
  // The order is invoice names, settings with the company id, item names, client names, then visit
  // names. The first handler that claims a name ends the lookup.
  if (InvoiceRecordValue(name, value) || SettingValue(name, value, true) ||
      ItemValue(name, value)) {
    return;
  }
  // The invoice client is loaded only for a client variable.
  if (ClientRecordValue(nullptr, name, value, false)) {
    // The null-client call only tells whether the name is a client name. InvoiceClient() is then
    // fetched only when an invoice is shown, and coded fields print as numbers.
    if (m_pages.ShownInvoice() != nullptr) {
      ClientRecordValue(InvoiceClient(), name, value, false);
    }
    return;
  }
  // The same visit fallback as in ClientValue, but with the invoice's visit.
  if (value.IsNull() && StartsWithVisit(name)) {
    VisitValue(InvoiceVisit(), name, value);
  }
}

// Monthly values ----------------------------------------------------------------------

void TPrintouts::MonthlyValue(const QString& name, TReportValue& value) {
  // The company id names are withheld here, so they print nothing on monthly printouts.
  if (SettingValue(name, value, false)) {
    return;
  }
  if (name == QLatin1String("ReportYear")) {
    value.SetInteger(m_state.reportYear);
    return;
  }
  if (name == QLatin1String("Month")) {
    // monthCursor counts from 0 and MonthName takes months from 1, so cursor 0 gives the first
    // month.
    value.SetText(TMonthlyReport::MonthName(m_state.monthCursor + 1));
    return;
  }
  TMonthlyFigure figure;
  if (Find(Tables().monthly, name, figure)) {
    // Names found in none of the checks leave the value unset.
    value.SetInteger(m_monthly.Figures().*figure);
  }
}
