/*
 * Runs the update cycle as a chain of callbacks on the main thread. A check fetches the feed,
 * feedArrived picks a newer item, offer decides whether it is downloaded before it is shown, and
 * present turns the person's answer into a skip, a download or a hand-off to the desktop. Two
 * flags steer it: running_ is set once start() has accepted the feed and the build number, and
 * busy_ is held during a fetch or download so that a second one can't begin. Choices and the time
 * of the last check live in the preferences, so they outlast the process.
 */
#include "settings/Updates.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QRegularExpression>

#include <utility>

#include "platform/desktop/DesktopOpener.h"
#include "platform/files/AppPaths.h"
#include "platform/log/LogLine.h"
#include "platform/prefs/Preferences.h"
#include "platform/updates/UpdateFetcher.h"

#ifndef LUMIVANE_UPDATE_FEED
#define LUMIVANE_UPDATE_FEED ""
#endif
#ifndef LUMIVANE_BUILD
#define LUMIVANE_BUILD ""
#endif
#ifndef LUMIVANE_SHORT_VERSION
#define LUMIVANE_SHORT_VERSION ""
#endif
#ifndef LUMIVANE_AUTOMATIC_UPDATES
#define LUMIVANE_AUTOMATIC_UPDATES 1
#endif

namespace lumivane {

namespace {

// These strings name stored settings: changing one makes the value a person already has read as
// absent.
constexpr auto feedKey = "updateFeedURL";
constexpr auto automaticKey = "updateAutomaticChecks";
constexpr auto automaticDownloadsKey = "updateAutomaticDownloads";
constexpr auto lastCheckKey = "updateLastCheck";
constexpr auto skippedKey = "updateSkippedVersion";
constexpr auto appName = "Lumivane";

constexpr auto automaticDownloadsTitle = "Automatically download and install updates in the future";

// With a single button there is nothing to choose, so callers ignore the answer to this alert.
UpdateAlert errorAlert(std::string message) {
    UpdateAlert alert;
    alert.messageText = "Update Error!";
    alert.informativeText = std::move(message);
    alert.buttons = {"OK"};
    return alert;
}

}  // namespace

Updates& Updates::shared() {
    // Made once and never deleted, so its destructor can't run after the application object has
    // gone.
    static Updates* updates = [] {
        Options options;
        options.buildFeed = QStringLiteral(LUMIVANE_UPDATE_FEED);
        options.build = QStringLiteral(LUMIVANE_BUILD);
        options.shortVersion = QStringLiteral(LUMIVANE_SHORT_VERSION);
        options.allowsAutomaticUpdates = LUMIVANE_AUTOMATIC_UPDATES != 0;
        return new Updates(std::move(options));
    }();
    return *updates;
}

// preferences_ is initialised from options_, not from the moved-from parameter, which relies on
// options_ being declared before it in the class.
Updates::Updates(Options options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      preferences_(options_.preferences ? options_.preferences : &Preferences::shared()) {
    // Either way network_ is set before the fetcher takes a reference to it. ownNetwork_ is
    // declared ahead of fetcher_, so the fetcher is destroyed first.
    if (!options_.network) ownNetwork_ = std::make_unique<QNetworkAccessManager>();
    network_ = options_.network ? options_.network : ownNetwork_.get();
    fetcher_ = std::make_unique<UpdateFetcher>(*network_);
    // The timer only looks whether a check is due, and it stays stopped until start() succeeds.
    dueTimer_.setInterval(std::chrono::hours(1));
    connect(&dueTimer_, &QTimer::timeout, this, &Updates::checkIfDue);
}

// Defined here because the unique_ptr members need the complete types, which the header only
// declares.
Updates::~Updates() = default;

bool Updates::shouldStart(const QStringList& arguments) {
    // Index 0 is the program's path. {"app", "--x"} gives false, while {"app", "-x", "file"} gives
    // true.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (arguments[i].startsWith(QStringLiteral("--"))) return false;
    return true;
}

void Updates::start() {
    if (running_) return;
    if (!shouldStart(options_.arguments ? *options_.arguments : QCoreApplication::arguments())) return;
    const QString address = QString::fromStdString(preferences_->stringValue(feedKey).value_or("")).trimmed();
    // A stored address wins over the build's; one of spaces alone counts as absent, because it was
    // trimmed.
    const QUrl feed(address.isEmpty() ? options_.buildFeed.trimmed() : address);
    if (feed.isEmpty()) return;  // this build doesn't check for updates
    if (!feed.isValid() || feed.scheme() != QStringLiteral("https")) {
        log("Updater didn't start: the update feed " + feed.toString().toStdString() + " is not an https address");
        return;
    }
    if (options_.build.trimmed().isEmpty()) {
        log("Updater didn't start: this build has no build number to compare");
        return;
    }
    // Both fields are set before the signals, so a slot that asks canCheck() or feedURL() gets the
    // new state. checkIfDue() below would also return at once without running_.
    feed_ = feed;
    running_ = true;
    emit canCheckChanged();
    emit changed();
    dueTimer_.start();
    checkIfDue();
}

void Updates::checkForUpdates() { check(true); }

void Updates::checkIfDue() {
    if (!running_ || busy_ || !automaticChecks()) return;
    const auto last = lastCheck();
    // With a last check 23 hours ago, 82800 is below 86400 and nothing happens; at 24 hours the
    // check runs. Without a stored time it runs straight away.
    if (last && last->secsTo(now()) < checkInterval) return;
    check(false);
}

std::optional<QDateTime> Updates::lastCheck() const {
    const auto text = preferences_->stringValue(lastCheckKey);
    if (!text) return std::nullopt;
    QDateTime date = QDateTime::fromString(QString::fromStdString(*text), Qt::ISODate);
    // An unreadable time counts as no check yet, so the next look-up finds a check due.
    if (!date.isValid()) return std::nullopt;
    return date;
}

bool Updates::automaticChecks() const { return preferences_->boolValue(automaticKey).value_or(false); }

void Updates::setAutomaticChecks(bool on) {
    if (!running_) return;
    preferences_->set(automaticKey, on);
    emit changed();
    // Switching automatic checks on can start one right here, without waiting for the hourly
    // timer.
    checkIfDue();
}

bool Updates::automaticDownloads() const {
    // The build's permission comes first, so a stored "on" has no effect in a build that doesn't
    // allow automatic downloads.
    return options_.allowsAutomaticUpdates && preferences_->boolValue(automaticDownloadsKey).value_or(false);
}

void Updates::setAutomaticDownloads(bool on) {
    if (!running_ || !options_.allowsAutomaticUpdates) return;
    preferences_->set(automaticDownloadsKey, on);
    emit changed();
}

QString Updates::versionText() const {
    const QString shortVersion = options_.shortVersion.isEmpty() ? QStringLiteral("Development") : options_.shortVersion;
    const QString build = options_.build.isEmpty() ? QStringLiteral("\u2014") : options_.build;
    return shortVersion + " (" + build + ")";
}

// present() reads the answer by position: the first button is 1000 and the third 1002. Reordering
// the buttons without changing those tests would make one button do another's work.
UpdateAlert Updates::updateAlert(const UpdateItem& item, bool ready) const {
    const std::string name = appName;
    const std::string fresh = item.shortVersion.toStdString();
    const std::string installed = options_.shortVersion.toStdString();
    UpdateAlert alert;
    alert.messageText = "A new version of " + name + " is available!";
    alert.informativeText = ready ? name + " " + fresh + " is ready to install \u2014 you have " + installed + "."
                                  : name + " " + fresh + " is now available \u2014 you have " + installed +
                                        ". Would you like to download it now?";
    for (const QString& line : UpdateFeed::changeLines(item.changes)) alert.notes.push_back(line.toStdString());
    // A downloaded version is handed to the desktop's installer like one downloaded on the click: the
    // program is not replaced or relaunched here, so the button promises no relaunch.
    alert.buttons = {"Install Update", "Remind Me Later", "Skip This Version"};
    alert.appIcon = true;
    // The box appears under the same conditions as setAutomaticDownloads() accepts a value, so a
    // tick is not silently dropped.
    if (running_ && options_.allowsAutomaticUpdates)
        alert.checkBox = UpdateAlert::CheckBox{automaticDownloadsTitle, automaticDownloads()};
    return alert;
}

// The path depends on the item and the folder alone. That is how offer() finds a file from an
// earlier download and how present() hands over the right one without storing its path.
std::filesystem::path Updates::downloadFile(const UpdateItem& item) const {
    const std::filesystem::path folder = options_.downloadFolder.empty()
                                             ? AppPaths::applicationSupportSubfolder("Updates")
                                             : options_.downloadFolder;
    // An item without an enclosure gives an empty name here, which is replaced further down.
    QString name = item.enclosure ? item.enclosure->url.fileName() : QString();
    // Slashes become underscores, so the feed can't place the file in another folder. Version "57"
    // with the file name "Lumivane 2.1.zip" gives "57-Lumivane_2.1.zip".
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._+-]")), QStringLiteral("_"));
    while (name.startsWith('.')) name.remove(0, 1);
    QString version = item.version;
    version.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._+-]")), QStringLiteral("_"));
    // Reached with an empty name also when the name was nothing but dots, since the loop above
    // removes them all.
    if (name.isEmpty()) name = QStringLiteral("Lumivane");
    return folder / (version + "-" + name).toStdString();
}

void Updates::check(bool byHand) {
    if (!running_ || busy_) return;
    // Taken before the progress window and the fetch, so whatever they set off already finds
    // canCheck() false.
    setBusy(true);
    if (byHand && driver())
        driver()->showChecking([this] {
            // Cancel stops the fetch, closes the window and releases busy_, so another check can
            // start. No check time is written here.
            fetcher_->cancel();
            if (driver()) driver()->dismissProgress();
            setBusy(false);
        });
    // byHand travels with the callback because it decides later whether results, errors and
    // skipped versions are shown.
    fetcher_->fetchFeed(feed_, [this, byHand](Result<QByteArray> feed) { feedArrived(std::move(feed), byHand); });
}

void Updates::feedArrived(Result<QByteArray> feed, bool byHand) {
    // Released before any alert: runAlert blocks until it is answered, and busy_ would otherwise
    // stay taken all that time.
    setBusy(false);
    if (byHand && driver()) driver()->dismissProgress();
    // Written before the result is looked at, so a failed automatic check also waits 24 hours
    // rather than trying again at the next hourly look-up. The format must stay the one
    // lastCheck() parses.
    preferences_->set(lastCheckKey, now().toUTC().toString(Qt::ISODate).toStdString());
    emit changed();
    std::optional<UpdateItem> found;
    std::string problem;
    if (!feed) {
        problem = feed.error().message;
    } else if (auto items = UpdateFeed::parse(*feed); !items) {
        problem = items.error().message;
    } else {
        // `items` is still in scope in this last branch and holds the parsed list. An empty
        // `found` with no problem means there is nothing newer.
        found = UpdateFeed::newest(*items, options_.build);
    }
    if (!problem.empty()) {
        // A check by hand without a driver also ends up in the log, so the problem is not lost.
        if (byHand && driver()) driver()->runAlert(errorAlert(problem));
        else log("Update check failed: " + problem);
        return;
    }
    if (!found) {
        if (byHand && driver()) {
            UpdateAlert upToDate;
            upToDate.messageText = "You\u2019re up to date!";
            upToDate.informativeText = std::string(appName) + " " + versionText().toStdString() +
                                       " is currently the newest version available.";
            upToDate.buttons = {"OK"};
            driver()->runAlert(upToDate);
        }
        return;
    }
    // With "57" skipped, an automatic check that finds "57" stays silent but offers "58". A check
    // by hand shows "57" again. An absent preference compares unequal to any version.
    if (!byHand && preferences_->stringValue(skippedKey) == found->version.toStdString()) return;
    // The alert waits for the person; it runs after this network callback has returned.
    QTimer::singleShot(0, this, [this, item = *found, byHand] { offer(item, byHand); });
}

void Updates::offer(const UpdateItem& item, bool byHand) {
    // The informationOnly() test must come first: it keeps the enclosure from being dereferenced
    // for items that are only announced. The file on disk is matched anew for each offer.
    const bool ready = !item.informationOnly() && UpdateFetcher::matches(downloadFile(item), *item.enclosure);
    // With automatic downloads on, a version an automatic check found is downloaded and checked out of
    // sight first; the alert then offers it ready to install. A check by hand shows it at once.
    if (!byHand && !ready && !item.informationOnly() && automaticDownloads()) {
        downloadInBackground(item);
        return;
    }
    present(item, ready);
}

void Updates::downloadInBackground(const UpdateItem& item) {
    if (busy_) return;  // a check by hand started meanwhile: it offers the version itself
    setBusy(true);
    const std::filesystem::path file = downloadFile(item);
    // The null argument stands where install() passes its progress callback. The item is captured
    // by copy because the caller's reference may be gone when the download ends.
    fetcher_->download(*item.enclosure, file.parent_path(), file.filename().string(), nullptr,
                       [this, item](Result<std::filesystem::path> done) {
                           setBusy(false);
                           // A download that failed leaves the version to be offered as not downloaded.
                           if (!done) log("Update download failed: " + done.error().message);
                           // Queued like the offer in feedArrived(), so the modal alert doesn't
                           // run inside the fetcher's callback. With `ready` false, "Install
                           // Update" starts a download in view.
                           QTimer::singleShot(0, this, [this, item, ready = done.ok()] { present(item, ready); });
                       });
}

void Updates::present(const UpdateItem& item, bool ready) {
    if (!driver()) return;
    if (item.informationOnly()) {
        // The common alert supplies the headline, notes and icon; its text and buttons are
        // replaced. "Skip This Version" stays third, so 1002 keeps its meaning.
        UpdateAlert alert = updateAlert(item, false);
        alert.informativeText = std::string(appName) + " " + item.shortVersion.toStdString() +
                                " is available \u2014 you have " + options_.shortVersion.toStdString() +
                                ". Its page tells you how to get it.";
        alert.buttons = {"Learn More\u2026", "Remind Me Later", "Skip This Version"};
        alert.checkBox.reset();  // nothing of it could be downloaded
        const int response = driver()->runAlert(alert).response;
        // Without a valid link the first button just closes the alert.
        if (response == 1000 && item.link.isValid()) DesktopOpener::open(item.link);
        if (response == 1002) preferences_->set(skippedKey, item.version.toStdString());
        return;
    }
    const UpdateAlert alert = updateAlert(item, ready);
    const UpdateAnswer answer = driver()->runAlert(alert);
    // The check box's choice is kept whichever button closed the alert, while the updater still runs.
    if (alert.checkBox && running_) setAutomaticDownloads(answer.ticked);
    // The second button (1001) and a closed alert (1003 with three buttons) match neither test.
    // Nothing is stored, so a later check offers the version again.
    if (answer.response == 1002) {
        preferences_->set(skippedKey, item.version.toStdString());
    } else if (answer.response == 1000) {
        if (ready) handOff(downloadFile(item));
        else install(item);
    }
}

// Reached only from the branch of present() for items that can be downloaded, which is why the
// enclosure is dereferenced without a test.
void Updates::install(const UpdateItem& item) {
    if (busy_) return;
    setBusy(true);
    if (driver())
        driver()->showDownloading([this] {
            fetcher_->cancel();
            if (driver()) driver()->dismissProgress();
            setBusy(false);
        });
    const std::filesystem::path file = downloadFile(item);
    fetcher_->download(
        *item.enclosure, file.parent_path(), file.filename().string(),
        [this](std::int64_t received, std::int64_t total) {
            if (driver()) driver()->showDownloadProgress(received, total);
        },
        [this](Result<std::filesystem::path> done) {
            // As in feedArrived(), busy_ and the progress window go before an alert can block.
            setBusy(false);
            if (driver()) driver()->dismissProgress();
            if (!done) {
                log("Update download failed: " + done.error().message);
                if (driver()) driver()->runAlert(errorAlert(done.error().message));
                return;
            }
            handOff(*done);
        });
}

// A refusal by the desktop leaves the file in place, so the alert can name its folder and file for
// opening by hand.
void Updates::handOff(const std::filesystem::path& file) {
    if (DesktopOpener::open(QUrl::fromLocalFile(QString::fromStdString(file.string())))) return;
    if (driver())
        driver()->runAlert(errorAlert("The update is ready in " + file.parent_path().string() +
                                      ", but no installer opened it. Open " + file.filename().string() +
                                      " to install it."));
}

void Updates::setBusy(bool busy) {
    // Signals a real change only. start() emits the same signal for running_, the other half of
    // canCheck().
    if (busy_ == busy) return;
    busy_ = busy;
    emit canCheckChanged();
}

QDateTime Updates::now() const { return options_.now ? options_.now() : QDateTime::currentDateTimeUtc(); }

void Updates::log(std::string_view line) const {
    if (options_.log) options_.log(line);
    else logLine(line);
}

}  // namespace lumivane
