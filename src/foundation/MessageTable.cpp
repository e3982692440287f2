/*
 * Holds every message the program shows as a compile-time table pairing an identifier with its
 * Finnish default, and hands the whole table out through AllMessages. On each translation pass
 * TranslateMessages walks that table in entry order. It reads each identifier as Latin-1 and each
 * default as UTF-8, and looks the identifier up with the "mainform." prefix.
 */
#include "foundation/Messages.h"

#include <array>

// Every message of the program with its Finnish default, grouped by the
// subsystem that shows it. Add new messages here; the English catalogue
// (translations/kuvo.en.po) must carry each one under "mainform.<id>".
namespace {
// Each entry is a TMessageDef built from two string literals, the identifier first and the Finnish
// default second. The array's size comes from its initializer, so adding an entry needs no count
// changed elsewhere. The identifiers are plain ASCII, which fromLatin1 reads unchanged. The
// defaults contain letters such as ä and ö and are decoded with fromUtf8, so their bytes must be
// UTF-8. Being constexpr, the table is fixed at compile time, and the literals it points to last
// for the whole run.
constexpr TMessageDef kMessages[] = {
    // Database start-up and access
    {"rsnopreviousdatabase", "Aikaisempaa tietokantaa ei löytynyt. Uusi tietokanta on luotu."},
    {"rsdatabaseupgraded", "Tietokanta on päivitetty."},
    {"rsdbversioncheckfailed", "Tietokannan version tarkistus epäonnistui (%s)."},
    {"rsdbunknownstate", "Tietokannan tila on tuntematon (%d), ei voida jatkaa."},
    {"rsdbmaintenancefailed",
     "Tietokannan ylläpitotoiminto epäonnistui (%s). Tietokannan eheys on vaarantunut. Ota "
     "yhteys tukeen."},
    {"rsdatabasebusytitle", "Tietokanta lukittu"},
    {"rsdatabasebusyprompt", "Tietokanta on jonkin toisen ohjelman käytössä. Yritetään uudelleen?"},

    // Backup
    {"rscreatingbackup", "Luodaan varmuuskopiota..."},
    {"rscompressingbackuppct", "Pakataan varmuuskopiota (%d%%)..."},
    {"rsbackupdone", "Varmuuskopio luotu"},
    {"rslastbackup", "Viimeisin varmuuskopio luotu %s"},
    {"rsnobackup",
     "Tietokannasta ei ole vielä luotu yhtään varmuuskopiota. Säännöllinen varmuuskopiointi turvaa "
     "tietojen säilymisen."},
    {"rsbackupwritefailed", "Varmuuskopion kirjoittaminen epäonnistui (%s)."},
    {"rsbackupverifyfailed", "Varmuuskopion tarkistus epäonnistui (%s). Varmuuskopiota ei luotu."},

    // Month names of the monthly reports
    {"rsjanuary", "Tammikuu"},
    {"rsfebruary", "Helmikuu"},
    {"rsmarch", "Maaliskuu"},
    {"rsapril", "Huhtikuu"},
    {"rsmay", "Toukokuu"},
    {"rsjune", "Kesäkuu"},
    {"rsjuly", "Heinäkuu"},
    {"rsaugust", "Elokuu"},
    {"rsseptember", "Syyskuu"},
    {"rsoctober", "Lokakuu"},
    {"rsnovember", "Marraskuu"},
    {"rsdecember", "Joulukuu"},

    // Visit types and old visit form types
    {"rsinvoicetypevisit", "Käynti"},
    {"rsadultfirstvisit", "Aikuinen, ensimmäinen käynti"},
    {"rsadultsubsequentvisit", "Aikuinen, jatkokäynti"},
    {"rschildfirstvisit", "Lapsi, ensimmäinen käynti"},
    {"rschildsubsequentvisit", "Lapsi, jatkokäynti"},
    {"rsoverduefees", "Viivästysmaksut"},
    {"rsanimalfirstvisit", "Eläin, ensimmäinen käynti"},
    {"rsanimalsubsequentvisit", "Eläin, jatkokäynti"},
    {"rsallfields", "Kaikki tiedot"},

    // Clients: the value lists of gender and marital status
    {"rsfemale", "nainen"},
    {"rsmale", "mies"},
    {"rssingle", "sinkku"},
    {"rsnotmarried", "naimaton"},
    {"rsregisteredrelationship", "rekisteröidyssä parisuhteessa"},
    {"rscohabitating", "avoliitossa"},
    {"rsmarried", "naimisissa"},
    {"rsseparated", "asumuserossa"},
    {"rsdivorced", "eronnut"},
    {"rswidowed", "leski"},
    {"rsengaged", "kihloissa"},
    {"rsannulled", "mitätöity"},
    {"rsdeceased", "kuollut"},

    // Visits, visit fields and visit types
    {"rsvisitdescription", "Kuvaus (laskulla)"},
    {"rsdate", "Päivämäärä"},
    {"rspainassessment", "Kipuarvio"},
    {"rsvisitreason", "Käynnin syy"},
    {"rshistory", "Historia"},
    {"rsirritants", "Ärsyttävät tekijät"},
    {"rsmitigants", "Helpottavat tekijät"},
    {"rsexamination", "Tutkimus"},
    {"rsinterview", "Haastattelu"},
    {"rsfindings", "Merkittävät löydökset"},
    {"rsimages", "Kuvat"},
    {"rsageweightheight", "Ikä, pituus, paino"},
    {"rspayment", "Maksutiedot"},
    {"rsdiagnosis", "Työhypoteesi"},
    {"rsprognosis", "Prognoosi"},
    {"rsplan", "Suunnitelma"},
    {"rstreatment", "Hoito"},
    {"rsinfo", "Lisätiedot"},
    {"rsconsiderations", "Erityistä huomioitavaa"},
    {"rsetiology", "Etiologia"},
    {"rschanges", "Muutokset"},
    {"rssummary", "Yhteenveto"},
    {"rsenabled", "Käytössä"},
    {"rsdisabled", "Pois käytöstä"},
    {"rscopyof", "Kopio: %s"},
    {"rssamevisittype", "(sama)"},

    // Change histories
    {"rsselectrowfirst", "Valitse rivi ensin"},
    {"rsclienthistory", "Asiakkaan %d muutoshistoria"},
    {"rsvisithistory", "Käynnin %d muutoshistoria"},
    {"rsinvoicehistory", "Laskun %d muutoshistoria"},

    // Invoices: statuses, search, numbers, creation, payment import, exports
    {"rsinvoicestatusunsent", "Lähettämättä"},
    {"rsinvoicestatussent", "Lähetetty"},
    {"rsinvoicestatusfirstreminder", "1. huomautus"},
    {"rsinvoicestatussecondreminder", "2. huomautus"},
    {"rsinvoicestatusincollection", "Perinnässä"},
    {"rsinvoicestatuspaid", "Maksettu"},
    {"rsinvoicestatusannulled", "Mitätöity"},
    {"rsinvoicesearchstatusopen", "Avoimet"},
    {"rsinvoicesearchstatusall", "Kaikki"},
    {"rsinvoicesearchstatusunsent", "Lähettämättömät"},
    {"rsinvoicesearchstatussent", "Lähetetyt"},
    {"rsinvoicesearchstatusonlyoverduesent", "Vain myöhässä olevat lähetetyt"},
    {"rsinvoicesearchstatusreminded", "Muistutetut"},
    {"rsinvoicesearchstatusincollection", "Perintään siirretyt"},
    {"rsinvoicesearchstatuspaid", "Maksetut"},
    {"rschangeinvoicenumber", "Vaihda laskun numero"},
    {"rschangeinvoicenumberprompt", "Uusi laskun numero:"},
    {"rsinvalidinvoicenumber", "Virheellinen laskun numero."},
    {"rsnoinvoicablevisits", "Ei laskutettavia käyntejä"},
    {"rsnodatainimportfile",
     "Tiedostosta ei löytynyt yhtään sopivaa riviä. Tarkista asetuksista tiedoston muotoon "
     "liittyvät valinnat."},
    {"rsinvaliddate", "Päivämäärän muoto tuntematon"},
    {"rsinvoicenotfound", "Ei laskua viitenumerolla"},
    {"rsmultipleinvoiceswithsamereferencenumber", "Useita samalla viitenumerolla!"},
    {"rsinvoiceinwrongstate", "Lasku väärässä tilassa (%s)"},
    {"rsinvoiceamountinvalid", "Maksun muoto tuntematon"},
    {"rsinvoiceamountdoesnotmatch", "Maksun määrä ei täsmää"},
    {"rsinvoicemarkedaspaid", "Merkitty maksetuksi"},
    {"rsmarkedaspaidearlier", "Merkitty maksetuksi aiemmin"},
    {"rsexportinvoicegrouped", "Laskujen tiedot arvonlisäveroittain"},
    {"rsexportinvoiceitems", "Laskurivien tiedot"},
    {"rsexportinvoicesummary", "Vain laskujen summatiedot"},
    {"rsexportcp1252", "Windows-1252 (Excel ym.)"},
    {"rsexportutf8", "UTF-8 (Unicode)"},
    {"rsexportcolumnclientname", "Asiakkaan nimi"},
    {"rsexportcolumninvoicenumber", "Laskun numero"},
    {"rsexportcolumninvoicedate", "Laskun pvm"},
    {"rsexportcolumninvoicestatus", "Laskun tila"},
    {"rsexportcolumnreferencenumber", "Viitenumero"},
    {"rsexportcolumndescription", "Kuvaus"},
    {"rsexportcolumnvatpercent", "ALV%"},
    {"rsexportcolumnvisitdate", "Käyntipvm"},
    {"rsexportcolumntotalexcludingvat", "Veroton yhteensä"},
    {"rsexportcolumnvat", "ALV"},
    {"rsexportcolumntotalincludingvat", "Verollinen yhteensä"},
    {"rsexportcolumnclientemail", "Sähköpostiosoite"},
    {"rsexportcolumnclientphone", "Puhelinnumero"},
    {"rsexportcolumnclientaddress", "Osoite"},
    {"rsexportdone", "Vienti valmis"},

    // Attachments
    {"rsbigattachment", "Suuri liitetiedosto"},
    {"rsbigattachmentprompt",
     "Suurten liitetiedostojen käsittely on hidasta ja kasvattaa varmuuskopion kokoa "
     "huomattavasti. Jatketaanko silti?"},
    {"rsdeleteattachment", "Poista liite"},
    {"rsdeleteattachmentprompt", "Poistetaanko liitetiedosto? Liitetiedoston poistoa ei voi perua."},
    {"rssizebytes", "B"},
    {"rssizekilobytes", "kB"},
    {"rssizemegabytes", "MB"},

    // E-mail
    {"rsinvoicefilename", "Lasku_$invoiceno"},
    {"rssmtpsecuritynone", "Ei suojausta"},
    {"rssmtpsecuritystarttls", "StartTLS, jos saatavilla"},
    {"rssmtpsecurityssltls", "SSL/TLS"},
    {"rsemailsendcommandnotdefined",
     "Sähköpostin lähetyskomentoa ei ole määritelty. Tarkista asetukset."},
    {"rsemailprogramstartfailed", "Sähköpostiohjelman %s käynnistys epäonnistui (%s)."},
    {"rsemailtest", "Testi"},
    {"rsemailtestmessagebody", "Tämä on Kuvo:stä lähetetty sähköpostin testausviesti."},
    {"rsemailfieldsrequired", "Lähettäjä, vastaanottaja, aihe ja viesti on annettava."},
    {"rssmtpcomposingmessage", "Kootaan viestiä..."},
    {"rssmtpcontactingserver", "Muodostetaan yhteyttä..."},
    {"rssmtploginfailed", "Kirjautuminen SMTP-palvelimelle epäonnistui"},
    {"rssmtpsendingmessage", "Lähetetään viestiä..."},
    {"rssmtpsendfailed", "Viestin lähetys epäonnistui"},
    {"rssmtpmessagesent", "Viesti lähetetty"},
    {"rssmtpsendcancelled", "Lähetys peruutettu"},

    // Main window
    {"rsfrontpage", "Etusivu"},

    // Language menu (English in both languages)
    {"rslanguagechanged",
     "Language has been changed. The new language will take effect when the program is "
     "restarted."},
};
}  // namespace

// The span covers the whole array, with its size taken from the array type, and points into static
// storage. Callers may therefore keep it for the rest of the run, and entries come out in the
// order written above.
std::span<const TMessageDef> AllMessages() { return kMessages; }
