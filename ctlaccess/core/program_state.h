#pragma once
// The program's state and its one owner: the link context and link settings,
// the bound link library, the journal history and the last journal, the
// staging file, the request transport and the link panel, with the start and
// shutdown sequences that set them up and put them away. The window, the
// tests, the benchmarks and ctltool each build one with a host of their own.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "ctlaccess/core/journal_history.h"
#include "ctlaccess/core/link_panel.h"
#include "ctlaccess/core/settings_file.h"
#include "ctlaccess/core/staging_file.h"
#include "ctlaccess/core/transfer_view.h"
#include "link/binding.h"
#include "platform/file_dialogs.h"
#include "platform/message_box.h"
#include "platform/pending_messages.h"
#include "platform/program_location.h"

namespace ctlaccess {

// The journal saved last, as the journal tab shows it.
struct LastJournal {
  QString LastJournalFile;
  uint32_t LastJournalHeaderSize = 0;
  uint32_t LastJournalDataSize = 0;  // 0 when only the header was read
};

// What the start and shutdown sequences and the state's changes ask of the
// window. Each step does nothing by default, which is all a program without a
// window needs.
class ProgramView {
 public:
  virtual ~ProgramView() = default;
  // Before the settings are read: the progress panel shown, the journal tab
  // active, the search text emptied.
  virtual void beginStart() {}
  // The settings are restored: the controls show them; the window fits its
  // contents, keeps that as its minimum size and hides the progress panel.
  virtual void settingsRestored() {}
  virtual void fillDateTimeFields() {}
  // RefreshLinkPanel: the link panel (and what depends on Busy) shows the
  // link context.
  virtual void refreshLinkPanel() {}
  virtual void journalHistoryChanged() {}
  // The program ends: after a failed binding, and as the last step of the
  // shutdown sequence.
  virtual void closeProgram() {}
};

struct ProgramHost {
  platform::ProgramLocation program;
  platform::MessageBoxes* boxes = nullptr;  // required
  platform::PendingMessages* pending = nullptr;
  platform::FileDialogs* dialogs = nullptr;
  TransferView* transferView = nullptr;
  ProgramView* view = nullptr;
  // Binding of the link library; tests hand in a scripted library here.
  std::function<int32_t(linklib::BoundLinkLibrary&, const linklib::BindingHost&)> bindLinkLibrary =
      linklib::BindLinkLibrary;
  std::function<QString()> temporaryFolder = platform::temporaryFolder;
};

class ProgramState {
 public:
  // A missing pending-messages pump, file dialogs (which then always cancel),
  // transfer view or program view is replaced by one that does nothing.
  explicit ProgramState(ProgramHost host);
  ~ProgramState();
  ProgramState(const ProgramState&) = delete;
  ProgramState& operator=(const ProgramState&) = delete;

  // The start sequence. False when the link library could not be bound: its
  // box has been shown, the view told to close, and the library is not called.
  bool Start();
  // The shutdown sequence; harmless when repeated. While an exchange runs it
  // only stops it and closes the view: the exchange unwinds as Stop ends it,
  // and the sequence runs in full when called again (the window's end).
  void Shutdown();

  platform::MessageBoxes& boxes() const { return *host_.boxes; }
  platform::PendingMessages& pending() const { return *host_.pending; }
  platform::FileDialogs& dialogs() const { return *host_.dialogs; }
  TransferView& transferView() const { return *host_.transferView; }
  ProgramView& view() const { return *host_.view; }
  const platform::ProgramLocation& program() const { return host_.program; }
  const platform::SettingsPaths& settingsPaths() const { return settingsPaths_; }

 private:
  // A failed save keeps the file on disk as it was and says so once on
  // standard error: the program is ending, a box would come too late.
  void saveSettings();

  ProgramHost host_;
  platform::SettingsPaths settingsPaths_;
  bool saveFailureTold_ = false;

 public:
  // 1 once the link library is bound and initialised; the shutdown calls the
  // library only then.
  int32_t LibraryReady = 0;
  ProgramNames names;
  linklib::BoundLinkLibrary library;
  LinkContext link;
  LinkSettings linkSettings;
  QStringList journalHistoryEntries;  // most recent first
  JournalHistory history;
  LastJournal lastJournal;
  StagingFile staging;
  RequestTransport transport;
  LinkPanel panel;
};

}  // namespace ctlaccess
