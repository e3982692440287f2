/*
 * Generates a SQLite benchmark database of fictional Finnish clients and visits and caches it on
 * disk. TRandom, seeded with a fixed number, drives every choice, so the same size always gives
 * the same rows. GenerateRecordsDatabase first creates the schema through TKuvoDatabase. It then
 * bulk-inserts clients and visits through raw sqlite3 with TStatement in one transaction, and
 * reopens the file to add the performance indices. RecordsBenchDatabase reuses a cached file or
 * builds one under a temporary name and renames it into place.
 */
#include "bench/records/BenchData.h"

#include "foundation/KuvoError.h"
#include "foundation/Utils.h"
#include "storage/KuvoDatabase.h"
#include "storage/PerformanceIndices.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Raise when the generated data changes, so that cached files are remade.
constexpr int kGeneratorVersion = 1;

// The sixty commonest Finnish surnames, commonest first.
const char* const kCommonSurnames[] = {
    "Korhonen",  "Virtanen",  "Mäkinen",  "Nieminen",    "Mäkelä",     "Hämäläinen", "Laine",
    "Heikkinen", "Koskinen",  "Järvinen", "Lehtonen",    "Lehtinen",   "Saarinen",   "Salminen",
    "Heinonen",  "Niemi",     "Heikkilä", "Kinnunen",    "Salonen",    "Turunen",    "Salo",
    "Laitinen",  "Tuominen",  "Rantanen", "Karjalainen", "Jokinen",    "Mattila",    "Savolainen",
    "Lahtinen",  "Ahonen",    "Ojala",    "Leppänen",    "Kallio",     "Hiltunen",   "Väisänen",
    "Leinonen",  "Miettinen", "Aaltonen", "Pitkänen",    "Manninen",   "Hirvonen",   "Peltonen",
    "Anttila",   "Nurmi",     "Lindholm", "Koivisto",    "Kärkkäinen", "Räsänen",    "Laaksonen",
    "Rinne",     "Karppinen", "Lindroos", "Mustonen",    "Tikkanen",   "Seppälä",    "Hakala",
    "Niskanen",  "Kettunen",  "Kokkonen", "Koponen",
};
// Stems and endings of the rarer names.
const char* const kStems[] = {
    "Ala",     "Kivi",   "Mäki",  "Järvi", "Lahti", "Koski", "Vaara", "Harju", "Kangas", "Suo",
    "Joki",    "Lampi",  "Metsä", "Rinta", "Paju",  "Honka", "Kuusi", "Koivu", "Haapa",  "Tammi",
    "Pihlaja", "Kataja", "Virta", "Saari", "Ranta", "Hieta", "Karhu", "Susi",  "Ilves",  "Kotka"};
// Joined to a random stem from kStems, these form the surnames drawn in the 30% of cases that skip
// the common list, e.g. "Koivu" + "niemi".
const char* const kEndings[] = {"nen",   "la",    "oja",   "aho",   "mäki",   "niemi", "salo",
                                "vaara", "ranta", "koski", "lahti", "kangas", "pelto"};

// Drawn with TRandom::Skewed, so names near the front are about five times as likely as those at
// the end.
const char* const kFemaleNames[] = {
    "Maria",    "Helena", "Anna",  "Johanna", "Kaarina",   "Marjatta", "Elina",  "Sofia",
    "Emilia",   "Aino",   "Liisa", "Anneli",  "Kristiina", "Hannele",  "Tuula",  "Ritva",
    "Leena",    "Päivi",  "Minna", "Sari",    "Tiina",     "Anne",     "Marja",  "Pirjo",
    "Eeva",     "Riitta", "Satu",  "Laura",   "Heidi",     "Jenni",    "Katja",  "Mervi",
    "Merja",    "Sanna",  "Noora", "Emma",    "Aada",      "Ella",     "Olivia", "Venla",
    "Eveliina", "Inkeri", "Kirsi", "Outi",    "Hanna",     "Susanna",  "Veera",  "Iida"};
const char* const kMaleNames[] = {
    "Juhani", "Johannes", "Mikael", "Olavi",  "Antero", "Tapani", "Kalevi", "Matti",
    "Timo",   "Kari",     "Mikko",  "Jari",   "Antti",  "Jukka",  "Markku", "Pekka",
    "Mika",   "Hannu",    "Heikki", "Janne",  "Ville",  "Juha",   "Petri",  "Sami",
    "Tuomas", "Marko",    "Ilkka",  "Jarmo",  "Lauri",  "Eino",   "Onni",   "Leo",
    "Elias",  "Oliver",   "Väinö",  "Aleksi", "Eetu",   "Joonas", "Niko",   "Teemu",
    "Risto",  "Seppo",    "Erkki",  "Pentti", "Veikko", "Arto",   "Tero",   "Esa"};
// Animal clients get one of these as their only first name, with no identity number, phone,
// occupation or email.
const char* const kPetNames[] = {"Musti", "Rekku", "Peni",  "Nalle", "Miri",   "Kisu",
                                 "Misu",  "Halla", "Tassu", "Pörrö", "Hertta", "Mörri"};

const char* const kStreets[] = {"Mannerheimintie", "Hämeenkatu", "Kauppakatu",  "Koulukatu",
                                "Rantatie",        "Kirkkokatu", "Puistokatu",  "Asemakatu",
                                "Myllytie",        "Koivukuja",  "Pihlajatie",  "Harjutie",
                                "Ratakatu",        "Satamakatu", "Tehtaankatu", "Kuusitie"};
const char* const kCities[] = {"00100 Helsinki", "33100 Tampere",   "20100 Turku",
                               "90100 Oulu",     "40100 Jyväskylä", "70100 Kuopio",
                               "15100 Lahti",    "02100 Espoo",     "01300 Vantaa",
                               "80100 Joensuu",  "65100 Vaasa",     "53100 Lappeenranta"};
const char* const kMailHosts[] = {"gmail.com",   "hotmail.com", "outlook.com",
                                  "elisanet.fi", "luukku.com",  "kolumbus.fi"};
// The trailing empty string leaves some adults with no occupation.
const char* const kOccupations[] = {
    "opettaja",           "sairaanhoitaja", "insinööri",   "myyjä",    "eläkeläinen", "opiskelija",
    "toimistotyöntekijä", "rakennusmies",   "lähihoitaja", "yrittäjä", "kuljettaja",  ""};

// Any client kind can get any reason; the reason is drawn independently of whether the client is
// an adult, a child or an animal.
const char* const kReasons[] = {"Niska-hartiasärky",
                                "Alaselkäkipu",
                                "Jännityspäänsärky",
                                "Olkapään kipu",
                                "Polven kipu",
                                "Iskiasoireet",
                                "Stressi ja unettomuus",
                                "Leukanivelen kipu",
                                "Lonkkakipu",
                                "Rannekanavaoireyhtymä",
                                "Tenniskyynärpää",
                                "Nilkan nyrjähdys",
                                "Rintarangan jäykkyys",
                                "Kontrollikäynti",
                                "Jatkohoito",
                                "Migreeni",
                                "Välilevyn pullistuma",
                                "Urheiluvamma",
                                "Raskauden aikainen selkäkipu",
                                "Kantapään kipu",
                                "Vauvan koliikki",
                                "Koiran takajalan ontuminen",
                                "Hevosen selän jäykkyys",
                                "Huimaus",
                                "Kylmä olkapää",
                                "Piriformis-oireyhtymä"};

const char* const kInterview[] = {"Kipu alkanut noin kaksi viikkoa sitten ilman selvää syytä.",
                                  "Istumatyö, paljon tietokoneen ääressä.",
                                  "Nukkuu huonosti kivun vuoksi, herää öisin.",
                                  "Harrastaa juoksua kolme kertaa viikossa.",
                                  "Ei säännöllistä lääkitystä, tarvittaessa ibuprofeeni.",
                                  "Oireet pahenevat iltaa kohti ja helpottavat liikkuessa.",
                                  "Aiemmin vastaavia oireita kaksi vuotta sitten.",
                                  "Työterveyslääkäri suositellut manuaalista hoitoa.",
                                  "Stressiä töissä, työmäärä kasvanut syksyn aikana.",
                                  "Kipu säteilee ajoittain oikeaan käsivarteen."};
const char* const kExamination[] = {
    "Lihasjännitys ylätrapetsiuksessa molemmin puolin.",
    "Kaularangan liikkuvuus rajoittunut oikealle kierrossa.",
    "Lannerangan fleksio kivulias, ekstensio vapaa.",
    "SLR-testi negatiivinen molemmin puolin.",
    "Palpaatioarkuus levator scapulaessa ja suboccipitaalialueella.",
    "Ryhti: lisääntynyt rintarangan kyfoosi ja eteentyöntynyt pää.",
    "Olkanivelen abduktio 150 astetta, kipukaari 90-120 asteen välillä.",
    "Polven nivelsiteet tukevat, ei turvotusta.",
    "Ei neurologisia puutosoireita, refleksit symmetriset.",
    "Lantion asento vino, vasen suoliluun harju ylempänä.",
    "SI-nivelen provokaatiotestit positiiviset oikealla.",
    "Pakaralihasten voima heikentynyt vasemmalla."};
const char* const kTreatment[] = {"Hieronta niska-hartiaseudulle 45 min.",
                                  "Triggerpistekäsittely trapetsiukseen ja levatoriin.",
                                  "Mobilisaatio rintarangalle ja kylkiluiden liitoksiin.",
                                  "Venytykset ohjattu, kotiohjeet annettu.",
                                  "Kinesioteippaus olkapäähän.",
                                  "Lämpöhoito ja kevyt hieronta lannerankaan.",
                                  "Kotiharjoitteet: leuan sisäänveto 3 x 10 päivittäin.",
                                  "Faskiakäsittely reiden takaosaan.",
                                  "Nivelmobilisaatio SI-niveleen.",
                                  "Rentoutusharjoitus ja hengitysohjaus."};
const char* const kSummary[] = {"Tilanne parantunut edellisestä käynnistä.",
                                "Jatketaan samalla linjalla.", "Kontrolli kahden viikon päästä.",
                                "Ohjattu ottamaan yhteyttä lääkäriin, jos oireet pahenevat.",
                                "Kipu VAS 6 -> 3 hoidon jälkeen."};

// One visit template: its description and display-field lists are stored on the visit as is, and
// fee becomes both Payment and, when paid at the visit, Paid.
struct TVisitKind {
  const char* description;
  const char* fields1;
  const char* fields2;
  int fee;
};
// Ordered as first-visit and follow-up pairs in TClientKind order, because visits pick their
// template by kind * 2 plus one for any later visit.
const TVisitKind kKinds[] = {
    {"Aikuinen, ensimmäinen käynti",
     "vfDate,vfPainAssessment,vfVisitReason,vfAgeWeightHeight,vfInterview,vfExamination,"
     "vfFindings,vfPayment,vfImage",
     "vfDiagnosis,vfEtiology,vfPrognosis,vfPlan,vfConsiderations,vfTreatment,vfInfo", 6500},
    {"Aikuinen, jatkokäynti",
     "vfDate,vfPainAssessment,vfVisitReason,vfInterview,vfExamination,vfTreatment,vfChanges,"
     "vfPayment,vfImage",
     "vfInfo", 5500},
    {"Lapsi, ensimmäinen käynti",
     "vfDate,vfPainAssessment,vfVisitReason,vfAgeWeightHeight,vfInterview,vfExamination,"
     "vfFindings,vfPayment,vfImage",
     "vfDiagnosis,vfEtiology,vfPrognosis,vfPlan,vfConsiderations,vfTreatment,vfInfo", 4500},
    {"Lapsi, jatkokäynti",
     "vfDate,vfPainAssessment,vfVisitReason,vfAgeWeightHeight,vfInterview,vfExamination,"
     "vfTreatment,vfChanges,vfPayment,vfImage",
     "vfInfo", 4000},
    {"Eläin, ensimmäinen käynti",
     "vfDate,vfVisitReason,vfAgeWeightHeight,vfInterview,vfExamination,vfPayment",
     "vfTreatment,vfInfo", 5000},
    {"Eläin, jatkokäynti",
     "vfDate,vfVisitReason,vfAgeWeightHeight,vfInterview,vfExamination,vfPayment",
     "vfTreatment,vfInfo", 4000},
};

// The enumerator values 0, 1 and 2 index the pairs of kKinds, so they must keep this order.
enum TClientKind { ckAdult, ckChild, ckAnimal };

// Wraps a 64-bit Mersenne Twister so that every draw comes from one engine in a fixed sequence;
// reordering or adding draws changes all the data that follows.
class TRandom {
public:
  explicit TRandom(unsigned seed) : m_engine(seed) {}
  // Returns 0 to n - 1 inclusive, so n must be at least 1.
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_engine); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_engine) < p; }
  // Exponential with mean 1, used for the visit weights of clients.
  double Exponential() { return std::exponential_distribution<double>(1.0)(m_engine); }
  template <typename T, size_t N>
  const T& Pick(const T (&items)[N]) {
    // Takes the array size from the type, so only real arrays can be passed, not pointers.
    return items[Below(static_cast<int>(N))];
  }
  // An index into n items where earlier items are more likely (weights
  // falling linearly from 5 to 1).
  int Skewed(int n) {
    // Rejection sampling: a uniform index i is kept with probability (5n - 4i) / 5n. Index 0 is
    // always kept, which also ends the loop. For n = 60, index 59 is kept when Below(300) < 64,
    // about 21% of the time.
    for (;;) {
      const int i = Below(n);
      // With 5n - 4i, the first index has weight 5n and the last n + 4, so the ratio is nearly 5
      // to 1 for large n.
      if (Below(5 * n) < 5 * n - 4 * i) {
        return i;
      }
    }
  }
  std::mt19937_64& Engine() { return m_engine; }

private:
  std::mt19937_64 m_engine;
};

// Owns one prepared statement; copying is deleted so the statement is finalized exactly once, by
// the destructor.
class TStatement {
public:
  TStatement(sqlite3* db, const char* sql) : m_db(db) {
    // A failed prepare throws from the constructor, so a constructed object always holds a
    // statement.
    Check(sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr));
  }
  ~TStatement() { sqlite3_finalize(m_statement); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  void Text(int index, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so temporary strings passed here may be
    // destroyed right after the call.
    Check(sqlite3_bind_text(m_statement, index, value.data(), static_cast<int>(value.size()),
                            SQLITE_TRANSIENT));
  }
  void Int(int index, qint64 value) { Check(sqlite3_bind_int64(m_statement, index, value)); }
  void Null(int index) { Check(sqlite3_bind_null(m_statement, index)); }
  // Runs an insert once; any result other than SQLITE_DONE is turned into an exception from the
  // connection's error code.
  void Run() {
    if (sqlite3_step(m_statement) != SQLITE_DONE) {
      Check(sqlite3_errcode(m_db));
    }
    // Resetting and clearing the bindings readies the statement for the next row; a parameter that
    // is not bound again then goes in as NULL.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
  }

private:
  // Accepts SQLITE_DONE as well as SQLITE_OK because Run passes the connection's last error code
  // through here.
  void Check(int code) const {
    if (code != SQLITE_OK && code != SQLITE_DONE) {
      throw EKuvoError(QStringLiteral("Generating the benchmark data failed: ") +
                       QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
  }
  sqlite3* m_db;
  sqlite3_stmt* m_statement = nullptr;
};

// Runs SQL that returns no rows, frees SQLite's error text and throws it as an EKuvoError.
void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const QString text = QString::fromUtf8(error);
    sqlite3_free(error);
    throw EKuvoError(QStringLiteral("Generating the benchmark data failed: ") + text);
  }
}

std::string Utf8(const QString& text) {
  return text.toStdString();
}

// Lowercases the name, maps ä and å to 'a' and ö to 'o', and drops every other character that is
// not an ASCII letter. For example "Mäkelä" becomes "makela" and "Hämäläinen" becomes
// "hamalainen".
std::string AsciiMail(std::string text) {
  std::string out;
  const QString lower = QString::fromStdString(text).toLower();
  for (const QChar c : lower) {
    if (c == QChar(0xE4) || c == QChar(0xE5)) {
      out += 'a';
    } else if (c == QChar(0xF6)) {
      out += 'o';
    } else if (c.isLetter() && c.unicode() < 128) {
      out += static_cast<char>(c.unicode());
    }
  }
  return out;
}

// Each digit is an independent draw, so leading zeros are possible and the string always has
// exactly count characters.
std::string Digits(TRandom& random, int count) {
  std::string digits;
  for (int i = 0; i < count; ++i) {
    digits += static_cast<char>('0' + random.Below(10));
  }
  return digits;
}

// Draws a prefix and seven digits, then one of six spellings; the digits are drawn even for the
// area-code spelling, which ignores the prefix.
std::string Phone(TRandom& random) {
  static const char* const prefixes[] = {"040", "041", "044", "045", "046", "050"};
  const std::string prefix = random.Pick(prefixes);
  const std::string number = Digits(random, 7);
  switch (random.Below(6)) {
    case 0:
      return prefix + " " + number.substr(0, 3) + " " + number.substr(3);
    case 1:
      return prefix + "-" + number;
    case 2:
      // Drops the prefix's leading zero after the country code, e.g. "040" gives "+358 40
      // 1234567".
      return "+358 " + prefix.substr(1) + " " + number;
    case 3:
      return prefix + number;
    case 4:
      return "(09) " + number.substr(0, 3) + " " + number.substr(3);
    default:
      return prefix + " " + number;
  }
}

// Joins between minimum and maximum items, both inclusive, with single spaces; items may repeat,
// and a count of zero gives an empty string.
std::string Sentences(TRandom& random, const char* const* items, int count, int minimum,
                      int maximum) {
  // For minimum 2 and maximum 4, Below(3) adds 0 to 2, giving two to four sentences.
  const int n = minimum + random.Below(maximum - minimum + 1);
  std::string text;
  for (int i = 0; i < n; ++i) {
    if (!text.empty()) {
      text += ' ';
    }
    text += items[random.Below(count)];
  }
  return text;
}

template <size_t N>
std::string Sentences(TRandom& random, const char* const (&items)[N], int minimum, int maximum) {
  return Sentences(random, items, static_cast<int>(N), minimum, maximum);
}

// Dates are stored as text at midnight, e.g. 2015-03-07 becomes "2015-03-07 00:00:00"; visit times
// later reuse the first eleven characters of this.
std::string DbDate(const QDate& date) {
  return Utf8(date.toString(QStringLiteral("yyyy-MM-dd"))) + " 00:00:00";
}

// Per-client state shared by the client and visit loops: the kind drawn for the client and how
// many visits it has been given so far.
struct TClientInfo {
  TClientKind kind = ckAdult;
  int visits = 0;
};

}  // namespace

// Builds the whole database at path and returns the elapsed seconds, index creation included. The
// client loop must run before the visit loop, because visits read each client's kind from clients.
double GenerateRecordsDatabase(const QString& path, const TBenchDataSize& size) {
  QElapsedTimer timer;
  timer.start();
  // Any earlier file at the path is removed so the schema starts on an empty database.
  QFile::remove(path);
  {
    // Scoped so that this connection is closed before the raw SQLite connection opens the same
    // file.
    TKuvoDatabase schema(path);
    schema.CreateSchema();
  }

  sqlite3* db = nullptr;
  // Opened without SQLITE_OPEN_CREATE, so the file must already exist from the schema step.
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
      SQLITE_OK) {
    sqlite3_close_v2(db);
    throw EKuvoError(QStringLiteral("Cannot open ") + path);
  }
  // The fixed seed makes every run with the same size produce identical rows.
  TRandom random(20260310);
  // One extra slot lets client ids, which start at 1, index the vector directly; slot 0 is unused.
  std::vector<TClientInfo> clients(static_cast<size_t>(size.clients) + 1);
  try {
    // Journaling and syncing are switched off for speed; a failure removes the file anyway, so a
    // damaged file is never kept.
    Exec(db, "pragma journal_mode = off");
    Exec(db, "pragma synchronous = off");
    // A negative cache_size is a size in KiB rather than pages, here about a gigabyte.
    Exec(db, "pragma cache_size = -1000000");
    // All inserts share one transaction, committed only after both loops succeed.
    Exec(db, "begin");
    {
      TStatement insert(
          db,
          "insert into Client (Deleted, CreateDate, ChangeDate, NormalizedLastName, "
          "NormalizedFirstNames, NormalizedFullName, LastName, FirstNames, IdentityNumber, Gender, "
          "Phone, Address, Occupation, MaritalStatus, DateOfBirth, Email, GuardianID) values "
          "(?, '2010-01-01 08:00:00', '2020-01-01 08:00:00', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
          "?, ?)");
      const int commonCount = static_cast<int>(std::size(kCommonSurnames));
      for (int id = 1; id <= size.clients; ++id) {
        TClientInfo& info = clients[static_cast<size_t>(id)];
        // The first hundred clients are never children, and each child needs an earlier client to
        // be its guardian.
        const bool child = id > 100 && random.Chance(0.10);
        const bool animal = !child && random.Chance(0.03);
        info.kind = child ? ckChild : animal ? ckAnimal : ckAdult;
        std::string lastName;
        if (random.Chance(0.7)) {
          lastName = kCommonSurnames[random.Skewed(commonCount)];
        } else {
          // Surnames here come from the stem and ending lists, e.g. "Kivi" + "aho".
          lastName = std::string(random.Pick(kStems)) + random.Pick(kEndings);
        }
        const bool female = random.Chance(0.55);
        std::string firstNames;
        if (animal) {
          firstNames = random.Pick(kPetNames);
        } else {
          // One to three draws are made; a name already contained in the string, even as part of a
          // longer name, is skipped, so fewer names than drawn may result.
          const int count = 1 + random.Below(3);
          for (int i = 0; i < count; ++i) {
            const char* name = female ? kFemaleNames[random.Skewed(std::size(kFemaleNames))]
                                      : kMaleNames[random.Skewed(std::size(kMaleNames))];
            if (firstNames.find(name) == std::string::npos) {
              firstNames += (firstNames.empty() ? "" : " ") + std::string(name);
            }
          }
        }
        const QString last = QString::fromStdString(lastName);
        const QString first = QString::fromStdString(firstNames);
        // Children are born 2008 plus up to 5999 days; others are born 1940 plus up to 24999 days,
        // so some adults are born in or after 2000.
        const QDate birth = child ? QDate(2008, 1, 1).addDays(random.Below(6000))
                                  : QDate(1940, 1, 1).addDays(random.Below(25000));
        insert.Int(1, random.Chance(0.01) ? 1 : 0);
        insert.Text(2, Utf8(NormalizeName(last)));
        insert.Text(3, Utf8(NormalizeName(first)));
        // The full name is normalized in "Last, First" order.
        insert.Text(4, Utf8(NormalizeName(last + QStringLiteral(", ") + first)));
        insert.Text(5, lastName);
        insert.Text(6, firstNames);
        // Shaped as ddMMyy, a "-" for births before 2000 and "A" otherwise, three random digits
        // and a fixed "X"; animals get an empty string.
        insert.Text(7, animal ? std::string()
                              : Utf8(birth.toString(QStringLiteral("ddMMyy"))) +
                                    (birth.year() < 2000 ? "-" : "A") + Digits(random, 3) + "X");
        // Gender is 0 for animals, 1 for female and 2 for male; the female flag is drawn for
        // animals too but not used.
        insert.Int(8, animal ? 0 : female ? 1 : 2);
        if (animal || random.Chance(0.05)) {
          insert.Null(9);
        } else {
          insert.Text(9, Phone(random));
        }
        // Gives text like "Koulukatu 12 A 7" or "Koulukatu 12" followed by a newline and one of
        // the postcode and city lines.
        insert.Text(
            10, std::string(random.Pick(kStreets)) + " " + std::to_string(1 + random.Below(80)) +
                    (random.Chance(0.5) ? " A " + std::to_string(1 + random.Below(40)) : "") +
                    "\n" + random.Pick(kCities));
        // Children and animals get an empty occupation and marital status 0; other clients get a
        // status from 0 to 11.
        insert.Text(11, child || animal ? std::string() : random.Pick(kOccupations));
        insert.Int(12, child || animal ? 0 : random.Below(12));
        insert.Text(13, DbDate(birth));
        if (!child && !animal && random.Chance(0.6)) {
          // Uses only the first of the first names, e.g. "Päivi Anna" and "Mäkelä" give
          // "paivi.makela" at one of the mail hosts.
          insert.Text(14, AsciiMail(firstNames.substr(0, firstNames.find(' '))) + "." +
                              AsciiMail(lastName) + "@" + random.Pick(kMailHosts));
        } else {
          insert.Null(14);
        }
        if (child) {
          // The guardian id lies between 1 and id - 1, so it always names a client that is already
          // inserted.
          insert.Int(15, 1 + random.Below(id - 1));
        } else {
          insert.Null(15);
        }
        insert.Run();
      }
    }

    // Each client's share of the visits: most come a few times, some often.
    std::vector<double> cumulative(static_cast<size_t>(size.clients) + 1, 0.0);
    for (int id = 1; id <= size.clients; ++id) {
      // About 8% of clients get weight zero and so never receive a visit; the rest get exponential
      // weights, so a few clients take a large share.
      const double weight = random.Chance(0.08) ? 0.0 : random.Exponential();
      cumulative[static_cast<size_t>(id)] = cumulative[static_cast<size_t>(id) - 1] + weight;
    }
    const double total = cumulative.back();
    // A uniform draw in [0, total) selects a client by where it falls among the running sums. With
    // weights 0.5, 0 and 1.5, the sums are 0, 0.5, 0.5 and 2.0. A draw of 1.2 picks client 3, a
    // draw of 0.3 picks client 1, and client 2 is never picked.
    std::uniform_real_distribution<double> share(0.0, total);
    {
      TStatement insert(
          db,
          "insert into Visit (Deleted, CreateDate, ChangeDate, FormType, Date, Reason, "
          "NormalizedReason, Height, Weight, Age, PainAssessment, Interview, Examination, "
          "Treatment, Summary, ClientID, Payment, PaymentVAT, Paid, PaidDate, DisplayFields1, "
          "DisplayFields2, DisplayFields3, Description) values (?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, "
          "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'vfSummary', ?)");
      std::vector<std::string> normalizedReasons;
      for (const char* reason : kReasons) {
        normalizedReasons.push_back(Utf8(NormalizeName(QString::fromUtf8(reason))));
      }
      const QDate first(2010, 1, 1);
      const int days = static_cast<int>(first.daysTo(QDate(2026, 6, 30)));
      for (int i = 0; i < size.visits; ++i) {
        // Visits are spread evenly over the date range in insertion order, so visit ids ascend
        // with their dates. The product is taken in 64 bits because visit counts times roughly six
        // thousand days can exceed int.
        const QDate day = first.addDays(static_cast<qint64>(i) * days / size.visits);
        const auto found =
            std::upper_bound(cumulative.begin(), cumulative.end(), share(random.Engine()));
        // The clamp keeps the id within 1 and size.clients even if the draw lands at or beyond the
        // last running sum.
        const int clientId =
            static_cast<int>(std::clamp<qint64>(found - cumulative.begin(), 1, size.clients));
        TClientInfo& info = clients[static_cast<size_t>(clientId)];
        // A child's second visit, for example, uses index 1 * 2 + 1 = 3, the child follow-up
        // template with fee 4000.
        const TVisitKind& kind = kKinds[info.kind * 2 + (info.visits > 0 ? 1 : 0)];
        ++info.visits;
        const std::string date = DbDate(day);
        const int reason = random.Below(static_cast<int>(std::size(kReasons)));
        const bool paidAtVisit = random.Chance(0.85);
        insert.Int(1, random.Chance(0.02) ? 1 : 0);
        // The first eleven characters are "yyyy-MM-dd " including the space, so the creation and
        // change times fall on the visit day.
        insert.Text(2, date.substr(0, 11) + "09:15:00");
        insert.Text(3, date.substr(0, 11) + "10:05:00");
        insert.Text(4, date);
        insert.Text(5, kReasons[reason]);
        insert.Text(6, normalizedReasons[static_cast<size_t>(reason)]);
        // Height, weight and age are stored as text, and animals get an empty height. Age is drawn
        // afresh for each visit, independently of the client's birth date.
        insert.Text(7, info.kind == ckAnimal ? "" : std::to_string(150 + random.Below(45)));
        insert.Text(8, std::to_string(info.kind == ckAnimal ? 5 + random.Below(40)
                                                            : 45 + random.Below(60)));
        insert.Text(
            9, std::to_string(info.kind == ckChild ? 2 + random.Below(15) : 18 + random.Below(70)));
        insert.Text(10, "VAS " + std::to_string(1 + random.Below(9)));
        insert.Text(11, Sentences(random, kInterview, 1, 3));
        insert.Text(12, Sentences(random, kExamination, 2, 4));
        insert.Text(13, Sentences(random, kTreatment, 1, 3));
        // With a minimum of zero, some visits get an empty summary.
        insert.Text(14, Sentences(random, kSummary, 0, 2));
        insert.Int(15, clientId);
        insert.Int(16, kind.fee);
        // Independently of the fee, 20% of visits store 2400 here and the rest 0.
        insert.Int(17, random.Chance(0.8) ? 0 : 2400);
        // Visits paid at the visit are paid in full with the visit's date as PaidDate; the other
        // 15% keep Paid at 0 and a NULL PaidDate.
        insert.Int(18, paidAtVisit ? kind.fee : 0);
        if (paidAtVisit) {
          insert.Text(19, date);
        } else {
          insert.Null(19);
        }
        insert.Text(20, kind.fields1);
        insert.Text(21, kind.fields2);
        insert.Text(22, kind.description);
        insert.Run();
      }
    }
    // Removes the Status row named 'last vacuum' before the data is committed.
    Exec(db, "delete from Status where Name = 'last vacuum'");
    Exec(db, "commit");
  } catch (...) {
    sqlite3_close_v2(db);
    QFile::remove(path);
    throw;
  }
  sqlite3_close_v2(db);

  // The indices are added only after all rows are committed, through the program's own database
  // class.
  TKuvoDatabase database(path);
  CreatePerformanceIndices(database);
  // QElapsedTimer gives milliseconds, hence the division.
  return static_cast<double>(timer.elapsed()) / 1000.0;
}

// Returns the path of a cached database for this size, generating it first if it is missing. The
// file name holds the generator version and both counts, e.g. records-v1-1000-50000.db, so
// changing any of them creates a new file.
QString RecordsBenchDatabase(const TBenchDataSize& size) {
  // The KUVO_BENCH_CACHE environment variable overrides the default folder under the system
  // temporary directory.
  QString folder = qEnvironmentVariable("KUVO_BENCH_CACHE");
  if (folder.isEmpty()) {
    folder = QDir::tempPath() + QStringLiteral("/kuvo-bench");
  }
  QDir().mkpath(folder);
  const QString path = folder + QStringLiteral("/records-v%1-%2-%3.db")
                                    .arg(kGeneratorVersion)
                                    .arg(size.clients)
                                    .arg(size.visits);
  if (!QFileInfo::exists(path)) {
    // Generating under a separate name means an interrupted run never leaves a file at the final
    // path that would later be taken as complete. A leftover partial file is removed when
    // generation starts again.
    const QString partial = path + QStringLiteral(".partial");
    std::fprintf(stderr, "Generating %d clients and %d visits into %s ...\n", size.clients,
                 size.visits, qPrintable(path));
    const double seconds = GenerateRecordsDatabase(partial, size);
    std::fprintf(stderr, "Generated in %.1f s\n", seconds);
    // QFile::rename does not overwrite, so it fails if a file with the final name already exists;
    // that case throws.
    if (!QFile::rename(partial, path)) {
      throw EKuvoError(QStringLiteral("Cannot rename ") + partial);
    }
  }
  return path;
}
