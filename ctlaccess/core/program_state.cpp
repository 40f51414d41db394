/*
 * Fills the gaps in the host it is given, then runs the program's start, its shutdown and the
 * claim an exchange makes on the link. Start resets the link state, restores the settings, binds
 * the library and only then calls it; Shutdown closes the port and saves. ExchangeScope and
 * Shutdown share a count of exchanges kept apart from Busy, because a stop may clear Busy while an
 * exchange still unwinds.
 */
#include "ctlaccess/core/program_state.h"

#include <cstdio>

#include "platform/ticks.h"

namespace ctlaccess {
namespace {

class NoPendingMessages final : public platform::PendingMessages {
 public:
  void letRun() override {}
};

class NoFileDialogs final : public platform::FileDialogs {
 public:
  std::optional<QString> askSaveFileName(const QString&, const QString&) override { return std::nullopt; }
  std::optional<QString> askOpenFileName(const QString&, const QString&) override { return std::nullopt; }
};

ProgramView& noView() {
  static ProgramView view;
  return view;
}

// The defaults are function statics shared by the states built without their own, so no host owns
// them. Missing boxes get no default: the caller must supply them.
ProgramHost withDefaults(ProgramHost host, ExchangePolicy* ownPolicy) {
  static NoPendingMessages noPending;
  static NoFileDialogs noDialogs;
  static TransferView noTransferView;
  if (host.pending == nullptr) host.pending = &noPending;
  if (host.dialogs == nullptr) host.dialogs = &noDialogs;
  if (host.transferView == nullptr) host.transferView = &noTransferView;
  if (host.view == nullptr) host.view = &noView();
  if (host.exchangePolicy == nullptr) host.exchangePolicy = ownPolicy;
  return host;
}

}  // namespace

// Members are initialised in the order the header declares them: ownPolicy_ reads host before
// host_ takes it by move, and link, linkSettings and journalHistoryEntries exist before the
// members built on them. The callbacks hold this, so a state must stay where it was built.
ProgramState::ProgramState(ProgramHost host)
    : ownPolicy_(host.exchangePolicy == nullptr ? std::make_unique<BoxExchangePolicy>(
                                                      *host.boxes, host.program.fileName, platform::sleepMilliseconds)
                                                : nullptr),
      host_(withDefaults(std::move(host), ownPolicy_.get())),
      history_(journalHistoryEntries, [this] { host_.view->journalHistoryChanged(); }),
      staging_(StagingHost{host_.boxes, host_.program.path, host_.program.dir, host_.program.fileName,
                          host_.temporaryFolder}),
      transport_(link, TransportHost{&library_.functions, host_.boxes, host_.pending, host_.exchangePolicy,
                                    host_.program.fileName}),
      panel_(transport_, linkSettings, [this] { host_.view->refreshLinkPanel(); }) {}

ProgramState::~ProgramState() = default;

bool ProgramState::Start() {
  ProgramView& view = *host_.view;
  view.beginStart();
  link = LinkContext{};
  linkSettings = LinkSettings{};
  names_ = {host_.program.path, host_.program.dir, host_.program.fileName};
  // Without a settings file settingsPaths_ stays empty, which later makes saveSettings return at
  // once.
  if (host_.settingsFile) {
    settingsPaths_ = SettingsFilePaths(host_.program);
    LoadSettings(settingsPaths_.read, host_.program, SettingsTarget{names_, link, linkSettings, journalHistoryEntries});
  }
  linkSettings.SavedPort = link.Port;
  view.settingsRestored();
  view.fillDateTimeFields();

  // On failure libraryReady_ stays 0, so a later Shutdown skips the library but still saves the
  // settings.
  if (host_.bindLinkLibrary(library_, linklib::BindingHost{host_.program, host_.boxes}) != 0) return false;
  libraryReady_ = 1;
  library_.functions.init();
  link.Baud = library_.functions.paramBaud(link.Port);
  view.refreshLinkPanel();
  return true;
}

bool ProgramState::Shutdown() {
  if (shutDown_) return true;
  // With Busy set but no scope alive there is nothing to wait for, and the sequence goes on after
  // the stop.
  if (exchanges_ > 0 || link.Busy != 0) {
    ctlaccess::StopExchange(link);
    shutdownWaits_ = exchanges_ > 0;
    if (shutdownWaits_) return false;
  }
  // Set before the steps, so a call made during them returns true instead of repeating them.
  shutDown_ = true;
  if (libraryReady_ == 1) {
    library_.functions.setEvent(link.Port, 1);
    library_.functions.close(link.Port);
  }
  saveSettings();
  staging_.DeleteTempFile();
  return true;
}

ExchangeScope::ExchangeScope(ProgramState& state) : state_(state), taken_(state.link.Busy == 0) {
  if (!taken_) return;
  state_.link.Busy = 1;
  ++state_.exchanges_;
}

// The count stays until the destructor, so exchangeRunning() remains true after this.
void ExchangeScope::end() {
  if (taken_) state_.link.Busy = 0;
}

ExchangeScope::~ExchangeScope() {
  if (!taken_) return;
  state_.link.Busy = 0;
  // Only the last scope to go answers a waiting shutdown. The flag is cleared first, since the
  // view may ask for the shutdown again from inside exchangeEnded.
  if (--state_.exchanges_ == 0 && state_.shutdownWaits_) {
    state_.shutdownWaits_ = false;
    state_.host_.view->exchangeEnded();
  }
}

void ProgramState::UseLinkOptions(int32_t port, uint8_t netNumber, uint16_t portionSize, const QString& phoneNumber) {
  link.Port = port;
  linkSettings.SavedPort = port;
  UseNetNumber(netNumber);
  linkSettings.PortionSizeItem = PortionSizeItemOf(portionSize);
  linkSettings.PortionSize = portionSize;
  linkSettings.PhoneNumber = TrimPhoneNumber(phoneNumber);
}

void ProgramState::UseNetNumber(uint8_t netNumber) {
  // A number that fails the check is ignored and the previous one stays.
  if (wire::isNetNumber(netNumber)) link.NetNumber = netNumber;
}

void ProgramState::saveSettings() {
  if (settingsPaths_.save.isEmpty()) return;  // never started: nothing read, nothing to write
  if (SaveSettings(settingsPaths_.save, linkSettings, link.NetNumber, journalHistoryEntries).ok()) return;
  if (saveFailureTold_) return;
  saveFailureTold_ = true;
  std::fprintf(stderr, "%s: settings not saved, cannot write %s\n", qPrintable(host_.program.fileName),
               qPrintable(settingsPaths_.save));
}

}  // namespace ctlaccess
