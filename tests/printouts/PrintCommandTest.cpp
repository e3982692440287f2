#include "tests/invoicing/InvoicingFixture.h"
#include "tests/support/CliRunner.h"

namespace {

class PrintCommand : public TInvoicingTest {};

// kuvo-cli print writes each kind with the chosen template to a PDF file or,
// with --format, to a text, HTML or CSV file; a position without a template,
// an unknown kind or a missing record fails with the reason and exit 1.
TEST_F(PrintCommand, PrintsEveryKind) {
  const int client = AddClient("Virtanen", "Aino");
  const int invoice =
      SavedInvoice(client, {AddVisit(client, TDateTime::FromDate(2026, 3, 2), 8500)});
  m_database.reset();
  const QString out = m_folder.Path("out");
  struct {
    QStringList arguments;
    int code;
    const char* inOutput;  // in the file (or standard error when the code is not 0)
  } cases[] = {
      {{"--kind", "Invoice", "--invoice", QString::number(invoice), "--pdf", out}, 0, "%PDF"},
      {{"--kind", "invoice", "--template", "1", "--invoice", QString::number(invoice),
        "--format", "text", out},
       0,
       "MAKSUKEHOTUS"},
      {{"--kind", "Client", "--client", QString::number(client), "--format", "html", out},
       0,
       "Ote asiakastietoj"},
      {{"--kind", "ClientList", "--name", "virt", "--format", "text", out}, 0, "Virtanen, Aino"},
      {{"--kind", "InvoiceList", "--status", "all", "--format", "csv", out}, 0, "Virtanen"},
      {{"--kind", "Monthly", "--template", "1", "--year", "2026", "--format", "text", out},
       0,
       "Kuukausiraportti kirjanpitoon"},
      {{"--kind", "Invoice", "--template", "3", "--invoice", "1", "--pdf", out},
       1,
       "Index 0 out of range for type Invoice"},
      {{"--kind", "Invoice", "--invoice", "999", "--pdf", out},
       1,
       "Failed to find an existing invoice with ID 999"},
      {{"--kind", "Letter", "--pdf", out}, 1, "Unknown kind: Letter"},
      {{"--kind", "Client", "--client", "1"}, 1, "Give --pdf FILE or --format FORMAT FILE"},
  };
  for (const auto& c : cases) {
    QFile::remove(out);
    const TCliRun run = RunKuvoCli(QStringList{"print", "--db", Path()} + c.arguments);
    ASSERT_EQ(run.code, c.code) << S(c.arguments.join(' ')) << "\n" << S(run.err);
    if (c.code == 0) {
      EXPECT_TRUE(ReadFile(out).contains(c.inOutput)) << S(c.arguments.join(' '));
    } else {
      EXPECT_TRUE(run.err.contains(c.inOutput)) << S(run.err);
      EXPECT_FALSE(QFile::exists(out));
    }
  }
}

}  // namespace
