/*
 * Drives the report engine's eight report objects: it loads their built-in definitions, binds the
 * value handlers and a picture hook, and registers eleven named datasets over one shared print
 * state. Each dataset is three callbacks over the TPrintState cursors: reset, step and end test.
 * Several of them open the next client or invoice on the pages as they step. Invoice printouts get
 * their lines, visits and clients through TPrintedInvoices, which the invoice list refills one
 * batch at a time. A Start call sets a printout up before preview or export, and the invoice
 * printout pairs with EndInvoicePrintout.
 */
#include "printouts/Printouts.h"

#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "foundation/Utils.h"
#include "invoicing/Invoices.h"
#include "printouts/PrintPages.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "records/VisitType.h"

#include <QFile>

namespace {

// Stored templates name these datasets; the names never change.
constexpr const char* kClientDataset = "frUserDatasetClient";
constexpr const char* kClientListDataset = "frUserDatasetClientList";
constexpr const char* kVisitsDataset = "frUserDatasetVisits";
constexpr const char* kVisitFieldsDataset = "frUserDatasetVisitFields";
constexpr const char* kVisitImagesDataset = "frUserDatasetVisitImages";
constexpr const char* kInvoiceDataset = "frUserDatasetInvoice";
constexpr const char* kInvoiceItemsDataset = "frUserDatasetInvoiceItems";
constexpr const char* kInvoiceListDataset = "frUserDatasetInvoiceList";
constexpr const char* kInvoiceVisitsDataset = "frUserDatasetInvoiceVisits";
constexpr const char* kSearchTermsDataset = "frUserDatasetListSearchTerms";
constexpr const char* kMonthlyDataset = "frUserDatasetMonthly";

// The highest visit field number a visit-field list takes.
constexpr int kLastVisitField = vfSummary;

// Reads the definition from the path in info.resource; one that cannot be opened raises instead of
// leaving a report object without a definition.
QString BuiltInDefinition(const TBuiltInReportInfo& info) {
  QFile file(QLatin1String(info.resource));
  if (!file.open(QIODevice::ReadOnly)) {
    throw EKuvoError(QStringLiteral("Built-in report definition missing: ") +
                     QLatin1String(info.resource));
  }
  return QString::fromUtf8(file.readAll());
}

QString RangeText(TDateTime begin, TDateTime end) {
  return DateToText(begin) + QStringLiteral(" - ") + DateToText(end);
}

}  // namespace

namespace {

// Every dataset a printout offers, with the message that names it in the
// report designer.
constexpr std::pair<const char*, const char*> kDatasets[] = {
    {kClientDataset, "rsdatasetclient"},
    {kClientListDataset, "rsdatasetclientlist"},
    {kVisitsDataset, "rsdatasetvisits"},
    {kVisitFieldsDataset, "rsdatasetvisitfields"},
    {kVisitImagesDataset, "rsdatasetvisitimages"},
    {kInvoiceDataset, "rsdatasetinvoice"},
    {kInvoiceItemsDataset, "rsdatasetinvoiceitems"},
    {kInvoiceListDataset, "rsdatasetinvoicelist"},
    {kInvoiceVisitsDataset, "rsdatasetinvoicevisits"},
    {kSearchTermsDataset, "rsdatasetsearchterms"},
    {kMonthlyDataset, "rsdatasetmonthly"},
};

}  // namespace

// Names come out in kDatasets order.
QStringList PrintoutDatasetNames() {
  QStringList names;
  for (const auto& [dataset, message] : kDatasets) {
    names.append(QLatin1String(dataset));
  }
  return names;
}

QString PrintoutDatasetCaption(const QString& name) {
  for (const auto& [dataset, message] : kDatasets) {
    if (name == QLatin1String(dataset)) {
      return Msg(message);
    }
  }
  // A name not in kDatasets comes back unchanged, so the designer still has a caption to show.
  return name;
}

std::vector<TSearchTermPair> InvoiceListSearchTerms(const TInvoices& search) {
  std::vector<TSearchTermPair> pairs;
  // The status pair is always first; the other pairs are added only for terms the search sets.
  pairs.push_back({Msg("rsinvoicesearchstate"), InvoiceSearchStatusText(search.Status())});
  if (!search.Name().isEmpty()) {
    pairs.push_back({Msg("rssearchclientname"), search.Name()});
  }
  if (!search.ReferenceNumber().isEmpty()) {
    pairs.push_back({Msg("rssearchreferencenumber"), search.ReferenceNumber()});
  }
  // A range with only one end set still gets its pair, and RangeText is given both ends.
  if (IsDateSet(search.VisitDateFrom()) || IsDateSet(search.VisitDateTo())) {
    pairs.push_back(
        {Msg("rssearchvisitdaterange"), RangeText(search.VisitDateFrom(), search.VisitDateTo())});
  }
  if (IsDateSet(search.SendDateFrom()) || IsDateSet(search.SendDateTo())) {
    pairs.push_back({Msg("rssearchinvoicesenddaterange"),
                     RangeText(search.SendDateFrom(), search.SendDateTo())});
  }
  return pairs;
}

TPrintouts::TPrintouts(TKuvoDatabase& database, TPrintPages& pages)
    : m_database(database),
      m_pages(pages),
      m_settings(database),
      m_monthly(database),
      m_invoices(database) {
  // For each built-in report, loads its definition, keeps the engine's saved text of it and
  // registers every dataset, so any template loaded later can name any dataset.
  for (const TBuiltInReportInfo& info : BuiltInReports()) {
    TReport& report = Report(info.report);
    report.LoadFromXml(BuiltInDefinition(info));
    // Indexed by the built-in report value; BuiltInText and TemplateText return this saved text.
    m_builtInTexts[info.report] = SaveTemplate(report);
    RegisterDatasets(report);
  }
  const auto clientValues = [this](const QString& name, TReportValue& value) {
    ClientValue(name, value);
  };
  const auto invoiceValues = [this](const QString& name, TReportValue& value) {
    InvoiceValue(name, value);
  };
  const auto monthlyValues = [this](const QString& name, TReportValue& value) {
    MonthlyValue(name, value);
  };
  // The client and client-list reports share ClientValue, the four invoice-type reports share
  // InvoiceValue, and the two monthly reports share MonthlyValue.
  frReportClient.SetValueHandler(clientValues);
  frReportClientList.SetValueHandler(clientValues);
  frReportInvoice.SetValueHandler(invoiceValues);
  frReportReminder.SetValueHandler(invoiceValues);
  frReportReceipt.SetValueHandler(invoiceValues);
  frReportInvoiceList.SetValueHandler(invoiceValues);
  frReportMonthly.SetValueHandler(monthlyValues);
  frReportMonthlyAccounting.SetValueHandler(monthlyValues);
  // Only the client report gets the picture hook, so drawings are filled in on client printouts
  // alone.
  frReportClient.SetObjectHook([this](TReportObjectOutput& object) { PictureHook(object); });
}

TPrintouts::~TPrintouts() = default;

TReport& TPrintouts::Report(TBuiltInReport report) {
  switch (report) {
    case brClient:
      return frReportClient;
    case brClientList:
      return frReportClientList;
    case brInvoice:
      return frReportInvoice;
    case brReminder:
      return frReportReminder;
    case brReceipt:
      return frReportReceipt;
    case brInvoiceList:
      return frReportInvoiceList;
    case brMonthly:
      return frReportMonthly;
    // brMonthlyAccounting leaves the switch, and so does any value no case matches; both get the
    // monthly accounting report.
    case brMonthlyAccounting:
      break;
  }
  return frReportMonthlyAccounting;
}

QString TPrintouts::TemplateText(const TReports& reports, const QString& kind, int position) const {
  TBuiltInReport builtIn;
  // A negative position is clamped to zero for the built-in lookup. Positions below the kind's
  // built-in count give the kept text; later ones index the user templates from zero, e.g. with
  // two built-ins, position 3 is user template 1.
  if (BuiltInReportAt(kind, std::max(position, 0), builtIn)) {
    return m_builtInTexts[builtIn];
  }
  return reports.ReportData(kind, position - BuiltInReportCount(kind));
}

// Datasets ---------------------------------------------------------------------

void TPrintouts::RegisterDatasets(TReport& report) {
  // Every dataset of every report object reads and writes this one state, captured by reference,
  // which lives as long as the TPrintouts.
  TPrintState& s = m_state;
  // One-row dataset: the end test is true once the cursor leaves row 0, so the shown client prints
  // once. Both start and step restart the visit cursor.
  report.SetDataset(QLatin1String(kClientDataset), {[&s] {
                                                      s.clientCursor = 0;
                                                      s.visitCursor = 0;
                                                    },
                                                    [&s] {
                                                      ++s.clientCursor;
                                                      s.visitCursor = 0;
                                                    },
                                                    [&s] { return s.clientCursor > 0; }});
  // Each step opens the next listed client on the pages before its row prints and zeroes the visit
  // cursor, so nested visit data starts from that client's first visit; the walk ends at the
  // list's row count.
  report.SetDataset(QLatin1String(kClientListDataset),
                    {[this, &s] {
                       s.clientCursor = 0;
                       s.visitCursor = 0;
                       if (m_pages.ClientRowCount() > 0) {
                         m_pages.ShowClient(m_pages.ClientRowID(0));
                       }
                     },
                     [this, &s] {
                       ++s.clientCursor;
                       s.visitCursor = 0;
                       if (s.clientCursor < m_pages.ClientRowCount()) {
                         m_pages.ShowClient(m_pages.ClientRowID(s.clientCursor));
                       }
                     },
                     [this, &s] { return s.clientCursor >= m_pages.ClientRowCount(); }});
  // Walks the shown client's visit rows; CurrentVisit maps the cursor to a row.
  report.SetDataset(QLatin1String(kVisitsDataset),
                    {[&s] { s.visitCursor = 0; }, [&s] { ++s.visitCursor; },
                     [this, &s] { return s.visitCursor >= m_pages.VisitRowCount(); }});
  // Start rebuilds the field list from the current visit, so this dataset has to begin inside a
  // visit row; the walk ends after the last non-blank field.
  report.SetDataset(
      QLatin1String(kVisitFieldsDataset),
      {[this] { BuildVisitFieldList(); }, [&s] { ++s.visitFieldCursor; },
       [&s] { return s.visitFieldCursor >= static_cast<int>(s.visitFields.size()); }});
  // One row per visit, and none when there is no current visit or all three drawings are empty, so
  // a picture band is skipped for a visit without drawings.
  report.SetDataset(QLatin1String(kVisitImagesDataset),
                    {[&s] { s.imageCursor = 0; }, [&s] { ++s.imageCursor; },
                     [this, &s] {
                       if (s.imageCursor > 0) {
                         return true;
                       }
                       const TVisit* visit = CurrentVisit();
                       return visit == nullptr ||
                              (visit->BodyImage().isEmpty() && visit->BodyImage2().isEmpty() &&
                               visit->Image3().isEmpty());
                     }});
  // One row. When openInvoice is false, start opens the list's first invoice on the pages; an
  // invoice printout leaves the shown invoice in place.
  report.SetDataset(QLatin1String(kInvoiceDataset),
                    {[this, &s] {
                       s.invoiceCursor = 0;
                       if (!s.openInvoice && m_pages.InvoiceRowCount() > 0) {
                         m_pages.ShowInvoice(m_pages.InvoiceRowID(0));
                       }
                     },
                     [this, &s] {
                       ++s.invoiceCursor;
                       if (!s.openInvoice && s.invoiceCursor < m_pages.InvoiceRowCount()) {
                         m_pages.ShowInvoice(m_pages.InvoiceRowID(s.invoiceCursor));
                       }
                     },
                     [&s] { return s.invoiceCursor > 0; }});
  // Walks m_state.items, which StartInvoicePrintout or LoadInvoiceListRow fill.
  report.SetDataset(QLatin1String(kInvoiceItemsDataset),
                    {[&s] { s.itemCursor = 0; }, [&s] { ++s.itemCursor; },
                     [&s] { return s.itemCursor >= static_cast<int>(s.items.size()); }});
  // Start and step both go through LoadInvoiceListRow, which moves the cursor, opens the row's
  // invoice and fills its lines; the walk ends past the list's last row.
  report.SetDataset(QLatin1String(kInvoiceListDataset),
                    {[this, &s] {
                       s.invoiceCursor = 0;
                       LoadInvoiceListRow(0);
                     },
                     [this, &s] { LoadInvoiceListRow(s.invoiceCursor + 1); },
                     [this, &s] { return s.invoiceCursor >= m_pages.InvoiceRowCount(); }});
  // Walks the shown invoice's visit IDs; with no shown invoice the dataset is empty.
  report.SetDataset(QLatin1String(kInvoiceVisitsDataset),
                    {[&s] { s.invoiceVisitCursor = 0; }, [&s] { ++s.invoiceVisitCursor; },
                     [this, &s] {
                       const TInvoice* invoice = m_pages.ShownInvoice();
                       return invoice == nullptr || s.invoiceVisitCursor >= invoice->VisitCount();
                     }});
  report.SetDataset(
      QLatin1String(kSearchTermsDataset),
      {[&s] { s.searchTermCursor = 0; }, [&s] { ++s.searchTermCursor; },
       [&s] { return s.searchTermCursor >= static_cast<int>(s.searchTerms.size()); }});
  // Twelve rows: cursors 0 to 11 stand for months 1 to 12, each computed as the cursor reaches it.
  // The step from 11 to 12 computes nothing and ends the walk.
  report.SetDataset(QLatin1String(kMonthlyDataset), {[this, &s] {
                                                       s.monthCursor = 0;
                                                       m_monthly.ComputeMonth(s.reportYear, 1);
                                                     },
                                                     [this, &s] {
                                                       ++s.monthCursor;
                                                       if (s.monthCursor <= 11) {
                                                         m_monthly.ComputeMonth(s.reportYear,
                                                                                s.monthCursor + 1);
                                                       }
                                                     },
                                                     [&s] { return s.monthCursor > 11; }});
}

void TPrintouts::LoadInvoiceListRow(int row) {
  // The cursors for the invoice's lines and visits restart with each row. The invoice cursor is
  // set even for a row past the end, so the end test sees it.
  m_state.invoiceCursor = row;
  m_state.itemCursor = 0;
  m_state.invoiceVisitCursor = 0;
  if (row >= m_pages.InvoiceRowCount()) {
    return;
  }
  if (row == 0) {
    // Opened by ID, as the user opens it: a modified shown invoice is saved
    // first, so that the rows read next hold its changes.
    m_pages.ShowInvoice(m_pages.InvoiceRowID(0));
    // Row 0 always reads a fresh batch, so a second printout never reuses an earlier one.
    ReadInvoiceListRows(0);
  } else if (row < m_listFirst || row >= m_listFirst + static_cast<int>(m_listInvoices.size())) {
    ReadInvoiceListRows(row);
  }
  // Valid index, because the branches above leave the row inside the batch.
  std::unique_ptr<TInvoice>& invoice = m_listInvoices[static_cast<size_t>(row - m_listFirst)];
  if (invoice) {
    // The record moves to the pages and leaves an empty slot; a row printed again finds the slot
    // empty and opens its invoice by ID instead.
    m_pages.ShowInvoice(std::move(invoice));
  } else {
    m_pages.ShowInvoice(m_pages.InvoiceRowID(row));
  }
  // The lines come from m_invoices, whose group is the current batch.
  m_state.items = ShownInvoiceItems();
}

void TPrintouts::ReadInvoiceListRows(int firstRow) {
  std::vector<int> ids;
  // The batch stops at the list's end, e.g. 3000 rows read from row 2500 give 500 IDs.
  const int end = std::min(m_pages.InvoiceRowCount(), firstRow + kListBatch);
  for (int row = firstRow; row < end; ++row) {
    ids.push_back(m_pages.InvoiceRowID(row));
  }
  // Clearing first frees the old batch before the new one is loaded, so two batches are never held
  // at once.
  m_listInvoices.clear();
  m_listInvoices = TInvoice::LoadMany(m_database, ids);
  m_listFirst = firstRow;
  std::vector<const TInvoice*> group;
  group.reserve(m_listInvoices.size());
  for (const auto& invoice : m_listInvoices) {
    group.push_back(invoice.get());
  }
  // The batch becomes the group whose lines, visits and clients m_invoices serves.
  m_invoices.Read(group);
}

void TPrintouts::ForgetReadRecords() {
  // Drops the kept visit, the invoice group and the list batch, so the next printout reads its
  // records afresh.
  m_currentVisit.reset();
  m_invoices.Clear();
  m_listInvoices.clear();
  m_listFirst = 0;
}

TInvoiceItems TPrintouts::ShownInvoiceItems() const {
  const TInvoice* invoice = m_pages.ShownInvoice();
  // With no shown invoice there are no lines.
  return invoice != nullptr ? m_invoices.Items(*invoice) : TInvoiceItems();
}

const TVisit* TPrintouts::CurrentVisit() {
  const int rows = m_pages.VisitRowCount();
  const int cursor = m_state.visitCursor;
  if (cursor < 0 || cursor >= rows) {
    return nullptr;
  }
  // The cursor counts from the bottom of the visit list: with 5 rows, cursor 0 is row 4 and cursor
  // 4 is row 0.
  const int id = m_pages.VisitRowID(rows - cursor - 1);
  // The kept visit is reused while the cursor stays on the same ID; a different ID loads that
  // visit anew.
  if (!m_currentVisit || m_currentVisit->ID() != id) {
    m_currentVisit.reset();
    m_currentVisit = TVisit::Load(m_database, id);
  }
  return m_currentVisit.get();
}

const TVisit* TPrintouts::InvoiceVisit() {
  const TInvoice* invoice = m_pages.ShownInvoice();
  const int cursor = m_state.invoiceVisitCursor;
  if (invoice == nullptr || cursor < 0 || cursor >= invoice->VisitCount()) {
    return nullptr;
  }
  // Goes through m_invoices, so the first invoice visit asked for reads every visit of the group.
  return m_invoices.Visit(invoice->VisitIDs()[static_cast<size_t>(cursor)]);
}

const TClient* TPrintouts::InvoiceClient() {
  const TInvoice* invoice = m_pages.ShownInvoice();
  // The client also comes from the group cache, keyed by the invoice's client ID.
  return invoice != nullptr ? m_invoices.Client(invoice->ClientID()) : nullptr;
}

void TPrintouts::BuildVisitFieldList() {
  m_state.visitFields.clear();
  m_state.visitFieldCursor = 0;
  const TVisit* visit = CurrentVisit();
  if (visit == nullptr) {
    return;
  }
  // The visit's own three display field sets give the default order.
  TVisitFieldSet sets[3] = {visit->DisplayFields1(), visit->DisplayFields2(),
                            visit->DisplayFields3()};
  // When a visit type matches the visit, that type's three field sets replace the visit's own.
  const int typeId = TVisitTypes(m_database).FindTypeOfVisit(*visit, false);
  if (typeId >= 0) {
    const TVisitType type(m_database, typeId);
    sets[0] = type.Fields1();
    sets[1] = type.Fields2();
    sets[2] = type.Fields3();
  }
  std::vector<int> order;
  for (const TVisitFieldSet& set : sets) {
    for (const TVisitFieldType field : set) {
      // The date field is kept out of the ordered list.
      if (field != vfDate) {
        order.push_back(field);
      }
    }
  }
  // Every field from 1 to kLastVisitField not yet listed follows in number order, so no field is
  // left out.
  for (int field = 1; field <= kLastVisitField; ++field) {
    if (std::find(order.begin(), order.end(), field) == order.end()) {
      order.push_back(field);
    }
  }
  // Only fields whose text is not blank after trimming enter the list that the dataset walks.
  for (const int field : order) {
    if (!visit->FieldText(static_cast<TVisitFieldType>(field)).trimmed().isEmpty()) {
      m_state.visitFields.push_back(field);
    }
  }
}

// Pictures ---------------------------------------------------------------------

void TPrintouts::PictureHook(TReportObjectOutput& object) {
  if (object.Kind() != okPicture) {
    return;
  }
  const QString& name = object.Name();
  int image = 0;
  // Only pictures named BodyImage, BodyImage2 or BodyImage3 are filled; BodyImage3 takes the
  // visit's Image3.
  if (name == QLatin1String("BodyImage")) {
    image = 1;
  } else if (name == QLatin1String("BodyImage2")) {
    image = 2;
  } else if (name == QLatin1String("BodyImage3")) {
    image = 3;
  } else {
    return;
  }
  // A picture reached past the last visit row shows the message and leaves the object as it is.
  if (m_state.visitCursor >= m_pages.VisitRowCount()) {
    ShowMessage(QStringLiteral(
        "Report error: tried to advance past last visit (too many detail bands in report?)"));
    return;
  }
  const TVisit* visit = CurrentVisit();
  // The picture is cleared before the checks, so a visit without that drawing prints an empty
  // picture.
  object.ClearPicture();
  if (visit == nullptr) {
    return;
  }
  const QString& data = image == 1   ? visit->BodyImage()
                        : image == 2 ? visit->BodyImage2()
                                     : visit->Image3();
  const QString& format = image == 1   ? visit->BodyImageFormat()
                          : image == 2 ? visit->BodyImage2Format()
                                       : visit->Image3Format();
  if (data.isEmpty()) {
    return;
  }
  QImage picture;
  try {
    // The drawing is stored as base64 text in the format stored beside it.
    PictureFromBase64(data, format, picture);
  } catch (const EKuvoError&) {
    // A drawing that cannot be decoded prints empty; the rest of the
    // client's record still prints.
    return;
  }
  object.SetPicture(picture);
}

// Printouts --------------------------------------------------------------------

TReport& TPrintouts::StartClientPrintout(const QString& templateText) {
  // Client printouts start with nothing read, so visit data comes fresh from the database.
  ForgetReadRecords();
  LoadTemplate(frReportClient, templateText);
  return frReportClient;
}

TReport& TPrintouts::StartClientListPrintout(const QString& templateText) {
  ForgetReadRecords();
  LoadTemplate(frReportClientList, templateText);
  return frReportClientList;
}

TReport& TPrintouts::StartInvoiceListPrintout(const QString& templateText,
                                              std::vector<TSearchTermPair> searchTerms) {
  ForgetReadRecords();
  LoadTemplate(frReportInvoiceList, templateText);
  m_state.searchTerms = std::move(searchTerms);
  // False makes the invoice dataset take its invoices from the list.
  m_state.openInvoice = false;
  return frReportInvoiceList;
}

TReport& TPrintouts::StartMonthlyPrintout(const QString& templateText, int year) {
  // The monthly printout keeps whatever is read and sets only the year that the monthly dataset
  // computes.
  LoadTemplate(frReportMonthly, templateText);
  m_state.reportYear = year;
  return frReportMonthly;
}

TReport& TPrintouts::StartInvoicePrintout(const QString& templateText) {
  // The template is loaded first, so a template that raises leaves the records read before
  // untouched.
  LoadTemplate(frReportInvoice, templateText);
  ForgetReadRecords();
  const TInvoice* invoice = m_pages.ShownInvoice();
  if (invoice != nullptr) {
    // The shown invoice alone becomes the group, so its lines, visits and client are read for it.
    m_invoices.Read({invoice});
  }
  m_state.items = invoice != nullptr
                      ? WithOverdueFeeLine(ShownInvoiceItems(), invoice->OverdueFees())
                      : TInvoiceItems();
  // A paid invoice was paid with its fees: the receipt's fee line shows
  // them paid, so that its lines add up to its paid totals (which always
  // hold the fees).
  if (invoice != nullptr && invoice->Status() == isPaid && invoice->OverdueFees() > 0) {
    // front() is the fee line, which WithOverdueFeeLine places first when the fees are above zero.
    m_state.items.front().Paid = invoice->OverdueFees();
  }
  m_state.itemCursor = 0;
  // Keeps the invoice dataset on the shown invoice.
  m_state.openInvoice = true;
  return frReportInvoice;
}

void TPrintouts::EndInvoicePrintout() {
  m_state.items.clear();
  m_state.itemCursor = 0;
  // After the printout, its item list and read records are dropped, so a later lookup no longer
  // sees them.
  ForgetReadRecords();
}

bool TPrintouts::ExportInvoicePdf(const QString& templateText, const QString& fileName) {
  // The constructor runs StartInvoicePrintout, and the destructor runs EndInvoicePrintout on both
  // return paths.
  TInvoicePrintout printout(*this, templateText);
  if (!printout.Prepare()) {
    return false;
  }
  printout.ExportPdf(fileName);
  return true;
}

TPrintVariableLookup TPrintouts::InvoiceVariableLookup() {
  return [this](const QString& name) -> std::optional<QString> {
    TReportValue value;
    InvoiceValue(name, value);
    // A value that InvoiceValue leaves null gives nullopt; any other value gives its display text.
    if (value.IsNull()) {
      return std::nullopt;
    }
    return value.DisplayText();
  };
}

TInvoicePrintout::TInvoicePrintout(TPrintouts& printouts, const QString& templateText)
    : m_printouts(printouts), m_report(printouts.StartInvoicePrintout(templateText)) {}

TInvoicePrintout::~TInvoicePrintout() {
  // Pairs with the start made in the constructor.
  m_printouts.EndInvoicePrintout();
}

bool TInvoicePrintout::Prepare() {
  if (!m_report.Prepare()) {
    ShowMessage(Msg("rsreportpreparationfailed"));
    return false;
  }
  return true;
}

void TInvoicePrintout::ExportPdf(const QString& fileName) {
  // Exports under the engine's "PDF" format name to the given file.
  m_report.Export(QStringLiteral("PDF"), fileName);
}
