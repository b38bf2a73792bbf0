#include "forward_control.hpp"

#include <QMetaObject>
#include <utility>

#include "forward_settings.hpp"
#include "sids_worker.hpp"

namespace talvori {

ForwardControl::ForwardControl(ArchiveSink& archive, std::filesystem::path archive_path,
                               const Language& language, Report report, HeaderBar& header,
                               ForwardCards& cards)
    : archive_path_(std::move(archive_path)),
      language_(language),
      report_(std::move(report)),
      header_(header),
      cards_(cards),
      sids_(archive_path_),
      sids_feed_(
          archive_path_, std::string(SIDS_DESTINATION),
          [this](const StoredReception& r) { return sids_on_ && sids_admits(r, sids_policy_); },
          [this] { sids_.wake(); }),
      network_feed_(
          archive_path_, NETWORK_DESTINATION,
          [this](const StoredReception&) { return network_on_; },
          [this] {
              if (network_) network_->wake();
          }) {
    archive.add_committed_handler(
        [this](std::span<const StoredReception> stored) { sids_feed_.queue(stored); });
    archive.add_committed_handler(
        [this](std::span<const StoredReception> stored) { network_feed_.queue(stored); });
    connect(&timer_, &QTimer::timeout, this, &ForwardControl::refresh);
    timer_.start(FORWARD_STATE_PERIOD_MS);
}

ForwardControl::~ForwardControl() {
    stop();
}

void ForwardControl::apply(const Settings& settings) {
    sids_policy_ = {.all_frames = config_truth(settings.sids_all_frames)};
    sids_on_ = network_on_ = false;
    sids_refusal_.reset();
    sids_.stop();
    network_.reset();
    try {
        if (config_truth(settings.sids_enabled)) {
            sids_refusal_ = sids_.start(sids_config_of(settings));
            if (sids_refusal_)
                report_(refusal_line(*sids_refusal_));
            else
                sids_on_ = true;
        }
        if (config_truth(settings.network_sync_enabled) &&
            !config_text(settings.network_archive_url).empty()) {
            network_ = std::make_unique<NetworkSync>(network_options_of(settings, archive_path_));
            network_->start();
            network_on_ = true;
        }
    } catch (const std::exception& e) {
        report_(archive_status_line(e, language_.current_lang));
    }
    refresh();
}

void ForwardControl::stop() {
    timer_.stop();
    sids_on_ = network_on_ = false;
    sids_.stop();
    network_.reset();
}

std::string ForwardControl::refusal_line(SidsRefusal refusal) const {
    return std::string(t(language_.current_lang,
                         refusal == SidsRefusal::no_norad_id ? "sids_no_norad" : "sids_no_url"));
}

void ForwardControl::forward_range(std::int64_t from_ms, std::int64_t to_ms, Told told) {
    if (sids_refusal_) return told(QString::fromStdString(refusal_line(*sids_refusal_)));
    if (!sids_on_) return told(language_.t("history_forward_off"));
    const SidsQueuePolicy policy{.all_frames = sids_policy_.all_frames, .recordings = true};
    range_queue_ = std::jthread([this, from_ms, to_ms, policy, told = std::move(told),
                                 queued_line = language_.t("history_forward_queued"),
                                 lang = language_.current_lang] {
        QString line;
        bool any = false;
        try {
            // A connection of this thread's own; the window's feed stays on the window's.
            OutboxFeed feed(archive_path_, std::string(SIDS_DESTINATION), nullptr, nullptr);
            const std::size_t queued = feed.queue_range(
                from_ms, to_ms, [&](const StoredReception& r) { return sids_admits(r, policy); });
            any = queued != 0;
            line = QString(queued_line).replace(QStringLiteral("{count}"), QString::number(queued));
        } catch (const std::exception& e) {
            line = QString::fromStdString(archive_status_line(e, lang));
        }
        QMetaObject::invokeMethod(
            this,
            [this, told, line, any] {
                if (any && sids_on_) sids_.wake();
                told(line);
            },
            Qt::QueuedConnection);
    });
}

void ForwardControl::refresh() {
    const SidsStatus sids = sids_.status();
    std::optional<NetworkSyncState> network;
    if (network_) network = network_->state();
    cards_.show_sids_status(sids);
    cards_.show_network_state(network);
    // A sync that cannot reach its server keeps its receptions pending.
    const long long pending =
        (sids.running ? sids.counts.pending : 0) + (network ? network->pending : 0);
    header_.show_forward_backlog(pending, sids.running ? sids.counts.failed : 0);
}

}  // namespace talvori
