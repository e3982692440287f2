/*
 * Tests TAttachments against the fixture's database, with the source files written under the
 * fixture's folder. Attachments are added to a client or a visit, and each addition returns an ID.
 * List fills the rows that Count, FileName, ID, Description, Size and ChangeDate read by row
 * index. SetDescription, WriteDataToFile, WriteToTemporaryFile and Delete take an attachment ID
 * rather than a row. Raw and RawExec check or alter the stored rows directly, and the last test
 * covers the size text and the large-file question.
 */
#include "foundation/PrivateFolder.h"
#include "records/Attachments.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "tests/records/RecordsFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class Attachments : public TRecordsTest {
protected:
  Attachments() {
    // Only the ID is kept; the client object returned by CreateNew is released at the end of this
    // statement.
    m_clientId = TClient::CreateNew(Db())->ID();
    m_visit = TVisit::CreateNew(Db(), m_clientId);
  }
  // Releasing a record can write its change entry, so the visit is released in the destructor
  // body, before the base fixture's teardown.
  ~Attachments() override { m_visit.reset(); }

  QString MakeFile(const QString& name, const QByteArray& bytes) {
    // Source files go under "files/" so that they stay apart from the "out/" targets used later.
    const QString path = m_folder.Path("files/" + name);
    WriteFile(path, bytes);
    return path;
  }
  QStringList FileNames(TAttachments& attachments) {
    QStringList names;
    for (int row = 0; row < attachments.Count(); ++row) {
      names << attachments.FileName(row);
    }
    return names;
  }

  int m_clientId = 0;
  std::unique_ptr<TVisit> m_visit;
};

/// A client's list holds only its own attachments, a visit's only the
/// visit's; a visit's attachment carries the visit's client.
TEST_F(Attachments, ClientAndVisitLists) {
  TAttachments attachments(Db());
  const int own = attachments.AddToClient(m_clientId, "Lähete", MakeFile("lahete.pdf", "%PDF"));
  const int onVisit = attachments.AddToVisit(*m_visit, "Kuva", MakeFile("kuva.png", "PNG"));
  // An attachment added to a visit stores the visit's client as well as the visit.
  EXPECT_EQ(
      Raw("select ClientID || '|' || VisitID from Attachment where ID=" + QString::number(onVisit)),
      QString::number(m_clientId) + "|" + QString::number(m_visit->ID()));
  // Visit ID 0 lists only the client's own attachments, so the visit's "kuva.png" is left out.
  ASSERT_TRUE(attachments.List(m_clientId, 0));
  EXPECT_EQ(FileNames(attachments), QStringList{"lahete.pdf"});
  EXPECT_EQ(attachments.ID(0), own);
  EXPECT_EQ(S(attachments.Description(0)), "Lähete");
  ASSERT_TRUE(attachments.List(m_clientId, m_visit->ID()));
  EXPECT_EQ(FileNames(attachments), QStringList{"kuva.png"});
  // Size is the stored byte count: "PNG" is 3 bytes.
  EXPECT_EQ(attachments.Size(0), 3);
  EXPECT_THROW(attachments.FileName(1), EKuvoError);
  // A client without attachments makes List return false and leaves no rows.
  EXPECT_FALSE(attachments.List(m_clientId + 1, 0));
  EXPECT_EQ(attachments.Count(), 0);
}

/// The bytes come back exactly (written through a connection of its own,
/// the list intact); a name with a quote is kept; a description change
/// leaves "Muokattu" alone; deleting removes the row for good.
TEST_F(Attachments, DataDescriptionDelete) {
  QByteArray bytes;
  // i * 7 cast to char runs through every byte value, including zero and high bytes.
  for (int i = 0; i < 70000; ++i) {
    bytes.append(static_cast<char>(i * 7));
  }
  TAttachments attachments(Db());
  const int id = attachments.AddToClient(m_clientId, "", MakeFile("O'Neil raportti.bin", bytes));
  // The date is set back so the test can show that SetDescription leaves ChangeDate unchanged.
  RawExec(Path(), {"update Attachment set ChangeDate = '2020-01-01 00:00:00'"});
  attachments.SetDescription(id, "Uusi 'kuvaus'\nrivi");
  ASSERT_TRUE(attachments.List(m_clientId, 0));
  EXPECT_EQ(S(attachments.FileName(0)), "O'Neil raportti.bin");
  EXPECT_EQ(S(attachments.Description(0)), "Uusi 'kuvaus'\nrivi");
  EXPECT_EQ(S(DateToDb(attachments.ChangeDate(0))), "2020-01-01 00:00:00");
  EXPECT_EQ(attachments.Size(0), 70000);
  // Sizes round down: 70000 / 1024 = 68.36, shown as "68 kB".
  EXPECT_EQ(S(AttachmentSizeText(attachments.Size(0))), "68 kB");

  const QString target = m_folder.Path("out/copy.bin");
  QDir().mkpath(m_folder.Path("out"));
  attachments.WriteDataToFile(id, target);
  EXPECT_EQ(ReadFile(target), bytes);
  // Writing the data out leaves the current listing in place.
  EXPECT_EQ(attachments.Count(), 1);

  attachments.Delete(id);
  EXPECT_EQ(Raw("select count(*) from Attachment"), "0");
  try {
    attachments.WriteDataToFile(id, target);
    FAIL();
  } catch (const EKuvoError& e) {
    EXPECT_EQ(S(e.Message()),
              "Failed to find an existing attachment with ID " + std::to_string(id));
  }
  // The failed write leaves the earlier copy untouched.
  EXPECT_EQ(ReadFile(target), bytes);
}

/// A file that cannot be read and a missing owner insert nothing; a target
/// that cannot be written raises the file error.
TEST_F(Attachments, BadInput) {
  TAttachments attachments(Db());
  EXPECT_THROW(attachments.AddToClient(m_clientId, "", m_folder.Path("missing.txt")), EKuvoError);
  // The folder path itself cannot be read as a file.
  EXPECT_THROW(attachments.AddToClient(m_clientId, "", m_folder.Path()), EKuvoError);
  try {
    attachments.AddToClient(0, "", MakeFile("a.txt", "a"));
    FAIL();
  } catch (const EKuvoError& e) {
    EXPECT_EQ(S(e.Message()), "Cannot create a new attachment for unspecified client");
  }
  EXPECT_EQ(Raw("select count(*) from Attachment"), "0");
  const int id = attachments.AddToClient(m_clientId, "", MakeFile("b.txt", "b"));
  // The target's folder does not exist, so the file cannot be created.
  EXPECT_THROW(attachments.WriteDataToFile(id, m_folder.Path("no/such/folder/b.txt")), EKuvoError);
}

/// Opening writes into the private temporary folder under the last
/// component of the stored name, replacing an earlier file of that name;
/// names that are no file names are refused.
TEST_F(Attachments, TemporaryFile) {
  TAttachments attachments(Db());
  const int first = attachments.AddToClient(m_clientId, "", MakeFile("sama.txt", "eka"));
  // Both attachments have the same stored name, so both open at one path, and the later write
  // replaces the earlier file.
  const int second = attachments.AddToClient(m_clientId, "", MakeFile("sama.txt", "toka"));
  const QString path = attachments.WriteToTemporaryFile(first);
  EXPECT_EQ(path, PrivateTempFolder() + "sama.txt");
  EXPECT_EQ(ReadFile(path), "eka");
  EXPECT_EQ(attachments.WriteToTemporaryFile(second), path);
  EXPECT_EQ(ReadFile(path), "toka");

  // Only the last path component is used, so the stored "../" parts cannot leave the temporary
  // folder.
  RawExec(Path(), {"update Attachment set FileName = '../../etc/kuvo-evil.txt' where ID = " +
                   QString::number(first)});
  const QString planted = attachments.WriteToTemporaryFile(first);
  EXPECT_EQ(planted, PrivateTempFolder() + "kuvo-evil.txt");
  QFile::remove(planted);
  // None of these names has a usable last component.
  for (const char* name : {"..", "", "sub/."}) {
    RawExec(Path(), {"update Attachment set FileName = '" + QString(name) +
                     "' where ID = " + QString::number(first)});
    EXPECT_THROW(attachments.WriteToTemporaryFile(first), EKuvoError) << name;
  }
  QFile::remove(path);
}

/// Size texts and the 10 MiB question.
TEST_F(Attachments, SizesAndQuestion) {
  // Each unit rounds down, so 1048575 bytes is "1023 kB".
  const std::pair<qint64, const char*> sizes[] = {{0, "0 B"},        {1023, "1023 B"},
                                                  {1024, "1 kB"},    {1048575, "1023 kB"},
                                                  {1048576, "1 MB"}, {10485760, "10 MB"}};
  for (const auto& [bytes, text] : sizes) {
    EXPECT_EQ(S(AttachmentSizeText(bytes)), text);
  }
  // Exactly 10 MiB passes without asking anything.
  EXPECT_TRUE(ConfirmAttachmentSize(10485760));
  EXPECT_TRUE(ui.questions.isEmpty());
  // The question is asked, and with no answer queued it counts as no.
  EXPECT_FALSE(ConfirmAttachmentSize(10485761));
  ui.AnswerNext(true);
  EXPECT_TRUE(ConfirmAttachmentSize(10485761));
  // Both the refused and the accepted attempt recorded a question.
  ASSERT_EQ(ui.questions.size(), 2);
  EXPECT_EQ(S(ui.questions[0]),
            "Suuri liitetiedosto: Suurten liitetiedostojen käsittely on hidasta ja kasvattaa "
            "varmuuskopion kokoa huomattavasti. Jatketaanko silti?");
}

}  // namespace
