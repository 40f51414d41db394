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
#include <memory>

#include "ctlaccess/core/journal_history.h"
#include "ctlaccess/core/link_panel.h"
#include "ctlaccess/core/portion_sizer.h"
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
  // A shutdown asked for while an exchange ran stopped it; the exchange has
  // now unwound, and the program may ask for the shutdown again.
  virtual void exchangeEnded() {}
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
  // How failing exchanges go on; without one, the boxes of the window's
  // request loop with its 100 ms between attempts.
  ExchangePolicy* exchangePolicy = nullptr;
  // Whether the program keeps its settings file; a program whose link
  // options all come from its command line keeps none.
  bool settingsFile = true;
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
  // box has been shown, and the library is not called; the program ends.
  bool Start();
  // The shutdown sequence, run once. While an exchange runs it only stops it
  // and gives false: the exchange unwinds as Stop ends it, and the program
  // asks again once it has. True once the sequence has run.
  bool Shutdown();
  bool shutDown() const { return shutDown_; }
  // Whether an operation with the controller is under way (Busy may have been
  // cleared by Stop while it unwinds).
  bool exchangeRunning() const { return exchanges_ > 0; }

  // For a program whose link options come from its command line: the port,
  // the network number, the portion size and the telephone number, taken as
  // the link panel takes them.
  void UseLinkOptions(int32_t port, uint8_t netNumber, uint16_t portionSize, const QString& phoneNumber);
  // The controller the next operations talk to.
  void UseNetNumber(uint8_t netNumber);
  // The transfers' portion sizes come from `sizer` (none: the panel's size).
  void UsePortionSizer(PortionSizer* sizer) { portionSizer_ = sizer; }
  PortionSizer* portionSizer() const { return portionSizer_; }
  // A journal (or image) was saved: the journal tab shows it.
  void RememberLastJournal(const LastJournal& last) { lastJournal_ = last; }
  const LastJournal& lastJournal() const { return lastJournal_; }
  // Whether the link library is bound and initialised; the shutdown calls
  // it only then.
  bool libraryReady() const { return libraryReady_ == 1; }
  const linklib::BoundLinkLibrary& library() const { return library_; }
  const ProgramNames& names() const { return names_; }
  // The journal history, the staging file, the request transport and the
  // link panel: each owns its part of the state and changes it by its own
  // operations.
  JournalHistory& history() { return history_; }
  StagingFile& staging() { return staging_; }
  const StagingFile& staging() const { return staging_; }
  RequestTransport& transport() { return transport_; }
  const RequestTransport& transport() const { return transport_; }
  LinkPanel& panel() { return panel_; }
  // Stop, as the Stop button gives it.
  void StopExchange() { ctlaccess::StopExchange(link); }

  platform::MessageBoxes& boxes() const { return *host_.boxes; }
  ExchangePolicy& exchangePolicy() const { return *host_.exchangePolicy; }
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

  std::unique_ptr<ExchangePolicy> ownPolicy_;
  ProgramHost host_;
  platform::SettingsPaths settingsPaths_;
  bool saveFailureTold_ = false;
  bool shutDown_ = false;
  bool shutdownWaits_ = false;
  int exchanges_ = 0;
  // LibraryReady: 1 once the link library is bound and initialised.
  int32_t libraryReady_ = 0;
  ProgramNames names_;
  linklib::BoundLinkLibrary library_;
  LastJournal lastJournal_;
  PortionSizer* portionSizer_ = nullptr;

  friend class ExchangeScope;

 public:
  // The link state that the link panel, the settings file and the window
  // show and change (Busy is written by ExchangeScope and StopExchange
  // alone), and the journal history's entries.
  LinkContext link;
  LinkSettings linkSettings;
  QStringList journalHistoryEntries;  // most recent first

 private:
  JournalHistory history_;
  StagingFile staging_;
  RequestTransport transport_;
  LinkPanel panel_;
};

// The busy protocol of every operation that talks to the controller: it does
// nothing while another exchange runs, and otherwise holds Busy until it ends,
// however it ends.
class ExchangeScope {
 public:
  // Takes Busy when it is free; taken() says whether the operation may run.
  explicit ExchangeScope(ProgramState& state);
  ~ExchangeScope();
  ExchangeScope(const ExchangeScope&) = delete;
  ExchangeScope& operator=(const ExchangeScope&) = delete;

  bool taken() const { return taken_; }
  // Ends the exchange before the scope does: Busy is cleared, so what is
  // refreshed after shows it cleared.
  void end();

 private:
  ProgramState& state_;
  const bool taken_;
};

}  // namespace ctlaccess
