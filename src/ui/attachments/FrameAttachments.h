#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;
class TAttachmentDialog;
class TAttachments;
class TClient;
class TKuvoDatabase;
class TKuvoListView;
class TVisit;

// The attachments of a client (those of no visit) or of one visit: a list
// with "Tiedosto", "Kuvaus", "Lisätty", "Muokattu" and "Koko", and the
// buttons "Lisää...", "Muokkaa...", "Poista...", "Tallenna..." and "Avaa"
// (also a double click on a row). Buttons that need a row do nothing when
// none is selected, and every button does nothing while the frame is
// cleared.
//
// The client data page and the visit editor load the frame with their
// record and clear it before their record changes.
class TFrameAttachments : public QWidget {
  Q_OBJECT

public:
  // Asks for the file and description of an attachment (the attachment
  // dialog); true when the user chose "Tallenna".
  using TAskAttachment = std::function<bool(QWidget* parent, QString& fileName,
                                            QString& description, bool fileReadOnly)>;
  // Asks where to save a copy, offering the stored name; "" for cancel.
  using TChooseSaveFile = std::function<QString(QWidget* parent, const QString& fileName)>;
  // Opens a file with the desktop's default application for its type.
  using TOpenFile = std::function<void(const QString& path)>;

  explicit TFrameAttachments(QWidget* parent = nullptr);
  ~TFrameAttachments() override;

  // Discards the previous list and lists the attachments of the client (its
  // own ones) or of the visit. The database must outlive the list.
  void LoadClient(const TClient& client, TKuvoDatabase& database);
  void LoadVisit(const TVisit& visit, TKuvoDatabase& database);
  void Load(int clientId, int visitId, TKuvoDatabase& database);
  // Discards the list; the frame then shows nothing.
  void Clear();
  bool IsLoaded() const { return m_attachments != nullptr; }
  // Reads the list again, keeping the selected attachment.
  void Refresh();

  // The list object while the frame is loaded, else nullptr.
  TAttachments* Attachments() const { return m_attachments.get(); }

  void ButtonAddClick();
  void ButtonEditClick();
  void ButtonDeleteClick();
  void ButtonSaveClick();
  void ButtonOpenClick();

  // The dialogs and the desktop opener; tests put their own in place.
  void SetAskAttachment(TAskAttachment ask) { m_askAttachment = std::move(ask); }
  void SetChooseSaveFile(TChooseSaveFile choose) { m_chooseSaveFile = std::move(choose); }
  void SetOpenFile(TOpenFile open) { m_openFile = std::move(open); }

private:
  void Fill(int selectId);
  // The selected row's attachment ID, -1 for none.
  int SelectedID() const;
  void UpdateButtons();

  TKuvoListView* m_listViewAttachments;
  QPushButton* m_buttonAdd;
  QPushButton* m_buttonEdit;
  QPushButton* m_buttonDelete;
  QPushButton* m_buttonSave;
  QPushButton* m_buttonOpen;

  std::unique_ptr<TAttachments> m_attachments;
  int m_clientId = 0;
  int m_visitId = 0;
  TAttachmentDialog* m_dialog = nullptr;
  TAskAttachment m_askAttachment;
  TChooseSaveFile m_chooseSaveFile;
  TOpenFile m_openFile;
};
