/*
 * Turns a change-log entry into readable lines of the form "caption: old → new", using a
 * per-record table that gives each logged field name its caption and value kind.
 * ReadableChangeLines reads the entry's elements, looks each one up by log name and formats both
 * values by kind. Names missing from the table are shown raw, and pictures are reported only as
 * added, removed or changed. ClientFields and VisitFields build those tables from translated texts
 * on every call, so captions follow the current language.
 */
#include "records/ChangeLines.h"

#include "foundation/DateTime.h"
#include "foundation/DecimalNumber.h"
#include "foundation/Messages.h"
#include "records/Client.h"
#include "records/VisitFields.h"
#include "records/VisitType.h"

#include <optional>

namespace {

// Surrounding spaces are ignored; an empty or non-integer text gives nothing, which sends each
// numeric case back to the stored text.
std::optional<int> Integer(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

// The value as the pages show it; a text that is not of the field's kind
// (a hand-edited or foreign entry) is shown as stored.
QString ReadableValue(const TChangeField& field, const QString& text) {
  switch (field.kind) {
    case cvkText:
    case cvkPicture:
      return text;
    case cvkFlag:
      // Only exactly "1" and "0" are translated; "true" or " 1" stay as they are.
      if (text == QLatin1String("1")) {
        return TChangeCaptions::tr("Kyllä");
      }
      if (text == QLatin1String("0")) {
        return TChangeCaptions::tr("Ei");
      }
      return text;
    case cvkDate: {
      const QString trimmed = text.trimmed();
      // An empty value and "-" both mean no date and become empty, so ShownValue replaces them
      // with its empty-value message.
      if (trimmed.isEmpty() || trimmed == QLatin1String("-")) {
        return QString();
      }
      const TDateTime date = DbToDate(trimmed);
      // A text that DbToDate cannot turn into a set date keeps its stored form rather than showing
      // an unset date.
      return IsDateSet(date) ? DateTimeToText(date) : text;
    }
    case cvkMoney: {
      const std::optional<int> cents = Integer(text);
      // The logged number counts hundredths, which FixedHundredthsText formats.
      return cents ? FixedHundredthsText(*cents) : text;
    }
    case cvkPercent: {
      const std::optional<int> hundredths = Integer(text);
      // Also counted in hundredths; " %" is appended after conversion.
      return hundredths ? HundredthsToDecimalText(*hundredths) + QStringLiteral(" %") : text;
    }
    case cvkCode: {
      const std::optional<int> code = Integer(text);
      // The code indexes the field's name list, so with the eight form types any code from 0 to 7
      // is named, while 8 or -1 shows as the number.
      return code && *code >= 0 && *code < field.codeNames.size() ? field.codeNames.at(*code)
                                                                  : text;
    }
    case cvkFieldSet: {
      QStringList captions;
      // Each field type in the set becomes its caption, and the captions are joined with commas.
      // When no types come out, the text itself is returned, and an empty one then gets the
      // empty-value message.
      for (TVisitFieldType type : FieldSetFromText(text)) {
        captions << VisitFieldCaption(type);
      }
      return captions.isEmpty() ? text : captions.join(QStringLiteral(", "));
    }
    case cvkRecordId:
      // A zero ID becomes empty, like a missing value; any other ID is shown as the number itself,
      // not resolved to a name.
      return text.trimmed() == QLatin1String("0") ? QString() : text;
  }
  return text;
}

QString ShownValue(const TChangeField& field, const QString& text) {
  const QString value = ReadableValue(field, text);
  // Any empty result, including an empty date or a zero record ID, gets the empty-value message,
  // so a side of the arrow is never blank.
  return value.isEmpty() ? Msg("rschangeempty") : value;
}

QString PictureChange(const QString& oldValue, const QString& newValue) {
  // The old value is tested first, so empty to empty counts as added; removed needs an old picture
  // and an empty new one.
  if (oldValue.isEmpty()) {
    return Msg("rschangepictureadded");
  }
  return Msg(newValue.isEmpty() ? "rschangepictureremoved" : "rschangepicturechanged");
}

// Linear search by exact log name. The first match wins, and nullptr tells the caller to fall back
// to the raw element.
const TChangeField* FindField(const TChangeFields& fields, const QString& logName) {
  for (const TChangeField& field : fields) {
    if (field.logName == logName) {
      return &field;
    }
  }
  return nullptr;
}

QStringList MessageTexts(std::initializer_list<const char*> ids) {
  QStringList texts;
  for (const char* id : ids) {
    texts << Msg(id);
  }
  return texts;
}

}  // namespace

QStringList ReadableChangeLines(const TChangeEntry& entry, const TChangeFields& fields) {
  QString error;
  const std::vector<TChangeElement> elements = entry.ReadableElements(error);
  // Any error replaces every line with a single message, so a partly readable entry shows none of
  // its elements.
  if (!error.isEmpty()) {
    return {Fmt(Msg("rschangeentryunreadable"), {error})};
  }
  QStringList lines;
  for (const TChangeElement& element : elements) {
    const TChangeField* field = FindField(fields, element.name);
    if (!field) {
      // A logged name missing from the table still gets a line with its raw name and values, so no
      // logged change is hidden.
      lines << element.name + QStringLiteral(": ") + element.oldValue + QStringLiteral(" → ") +
                   element.newValue;
    } else if (field->kind == cvkPicture) {
      lines << field->caption + QStringLiteral(": ") +
                   PictureChange(element.oldValue, element.newValue);
    } else {
      lines << field->caption + QStringLiteral(": ") + ShownValue(*field, element.oldValue) +
                   QStringLiteral(" → ") + ShownValue(*field, element.newValue);
    }
  }
  return lines;
}

TChangeFields TChangeCaptions::ClientFields() {
  // Adding the second caption in brackets keeps this field apart from plain additionalinfo, which
  // has the same first caption.
  const QString medicalInfo =
      tr("Lisätiedot") + QStringLiteral(" (") + tr("Lääketieteellinen tausta") + QLatin1Char(')');
  // The first member is the log name that FindField matches exactly, so its spelling must equal
  // the logged name. The last member, the code-name list, is used only by cvkCode fields.
  return {
      {"deleted", Msg("rschangedeleted"), cvkFlag, {}},
      {"bloodtype", tr("Veriryhmä"), cvkCode, BloodTypeTexts()},
      {"gender", tr("Sukupuoli"), cvkCode, GenderTexts()},
      {"children", tr("Lapset"), cvkText, {}},
      {"dateofbirth", tr("Syntymäaika"), cvkDate, {}},
      {"firstnames", tr("Etunimet"), cvkText, {}},
      {"lastname", tr("Sukunimi"), cvkText, {}},
      {"identitynumber", tr("Henkilötunnus"), cvkText, {}},
      {"maritalstatus", tr("Siviilisääty"), cvkCode, MaritalStatusTexts()},
      {"occupation", tr("Ammatti"), cvkText, {}},
      {"phone", tr("Puhelinnumero"), cvkText, {}},
      {"address", tr("Osoite"), cvkText, {}},
      {"placeofbirth", tr("Syntymäpaikka"), cvkText, {}},
      {"additionalinfo", tr("Lisätiedot"), cvkText, {}},
      {"email", tr("Sähköposti"), cvkText, {}},
      {"initialvisitreason", tr("Tulosyy"), cvkText, {}},
      {"height", tr("Pituus (cm)"), cvkText, {}},
      {"weight", tr("Paino (kg)"), cvkText, {}},
      {"activities", tr("Liikunta- ym. harrastukset"), cvkText, {}},
      {"healthstate", tr("Terveydentila ja mieliala"), cvkText, {}},
      {"stressstate", tr("Uni, stressi, ruokahalu"), cvkText, {}},
      {"smokingandintoxicants", tr("Tupakka ja päihteet"), cvkText, {}},
      {"allergies", tr("Allergiat"), cvkText, {}},
      {"familydiseases", tr("Suvussa esiintyvät sairaudet"), cvkText, {}},
      {"traumas", tr("Traumat"), cvkText, {}},
      {"medication", tr("Lääkitys"), cvkText, {}},
      {"eyesandears", tr("Silmät ja korvat"), cvkText, {}},
      {"heartandcirculatory", tr("Sydän ja verenkiertoelimistö"), cvkText, {}},
      {"respiratoryandskin", tr("Hengityselimistö ja iho"), cvkText, {}},
      {"digestivesystem", tr("Ruoansulatuselimistö"), cvkText, {}},
      {"urinarysystem", tr("Virtsatiet"), cvkText, {}},
      {"gynecologyurology", tr("Gynekologia / urologia"), cvkText, {}},
      {"neurology", tr("Neurologia"), cvkText, {}},
      {"endochrinology", tr("Endokrinologia"), cvkText, {}},
      {"additionalmedicalinfo", medicalInfo, cvkText, {}},
      {"guardianid", tr("Huoltaja"), cvkRecordId, {}},
  };
}

TChangeFields TChangeCaptions::VisitFields() {
  // The pictures in the order of the editor's check items, each with the
  // column of its format.
  const QString pictures[3] = {Msg("rsbodyimage1"), Msg("rsbodyimage2"), Msg("rsbodyimageblank")};
  const auto picture = [](const QString& name) { return Fmt(Msg("rschangepicture"), {name}); };
  const auto format = [](const QString& name) { return Fmt(Msg("rschangepictureformat"), {name}); };
  const auto fieldSet = [](const QString& tab) { return Fmt(Msg("rschangefieldset"), {tab}); };
  // The list index is the stored form-type code, so code 0 shows the first text and 7 the last;
  // reordering it renames logged codes.
  const QStringList formTypes = MessageTexts(
      {"rsallfields", "rsadultfirstvisit", "rsadultsubsequentvisit", "rschildfirstvisit",
       "rschildsubsequentvisit", "rsoverduefees", "rsanimalfirstvisit", "rsanimalsubsequentvisit"});
  return {
      {"deleted", Msg("rschangedeleted"), cvkFlag, {}},
      {"date", VisitFieldCaption(vfDate), cvkDate, {}},
      {"reason", VisitFieldCaption(vfVisitReason), cvkText, {}},
      {"painassessment", VisitFieldCaption(vfPainAssessment), cvkText, {}},
      {"history", VisitFieldCaption(vfHistory), cvkText, {}},
      {"irritatingfactors", VisitFieldCaption(vfIrritants), cvkText, {}},
      {"mitigatingfactors", VisitFieldCaption(vfMitigants), cvkText, {}},
      {"additionalinfo", VisitFieldCaption(vfInfo), cvkText, {}},
      {"bodyimage", picture(pictures[1]), cvkPicture, {}},
      {"bodyimageformat", format(pictures[1]), cvkText, {}},
      {"bodyimage2", picture(pictures[0]), cvkPicture, {}},
      {"bodyimage2format", format(pictures[0]), cvkText, {}},
      {"image3", picture(pictures[2]), cvkPicture, {}},
      {"image3format", format(pictures[2]), cvkText, {}},
      {"examination", VisitFieldCaption(vfExamination), cvkText, {}},
      {"diagnosis", VisitFieldCaption(vfDiagnosis), cvkText, {}},
      {"prognosis", VisitFieldCaption(vfPrognosis), cvkText, {}},
      {"plan", VisitFieldCaption(vfPlan), cvkText, {}},
      {"treatment", VisitFieldCaption(vfTreatment), cvkText, {}},
      {"paid", tr("Maksettu"), cvkMoney, {}},
      {"payment", tr("Maksu"), cvkMoney, {}},
      {"paymentvat", tr("ALV"), cvkPercent, {}},
      {"paiddate", tr("Maksupäivä"), cvkDate, {}},
      {"formtype", tr("Tyyppi"), cvkCode, formTypes},
      {"height", tr("Pituus (cm)"), cvkText, {}},
      {"weight", tr("Paino (kg)"), cvkText, {}},
      {"age", tr("Ikä"), cvkText, {}},
      {"etiology", VisitFieldCaption(vfEtiology), cvkText, {}},
      {"significantfindings", VisitFieldCaption(vfFindings), cvkText, {}},
      {"specialconsiderations", VisitFieldCaption(vfConsiderations), cvkText, {}},
      {"changes", VisitFieldCaption(vfChanges), cvkText, {}},
      {"summary", VisitFieldCaption(vfSummary), cvkText, {}},
      {"interview", VisitFieldCaption(vfInterview), cvkText, {}},
      {"displayfields1", fieldSet(tr("Perustiedot")), cvkFieldSet, {}},
      {"displayfields2", fieldSet(tr("Lisätiedot")), cvkFieldSet, {}},
      {"displayfields3", fieldSet(tr("Yhteenveto")), cvkFieldSet, {}},
      {"description", Msg("rsvisitdescription"), cvkText, {}},
  };
}
