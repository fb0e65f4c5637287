/*
 * Runs one lookup job from start to finish. The job comes either from the command line or from an
 * unfinished run in the history. A new run is recorded, and then RunLookups works through an
 * expansion queue seeded with the job's keywords, with a known source that can offer stored
 * answers. Each finished lookup passes through a LookupRecorder, whose callback tallies it,
 * reports failures and progress, and emits it to the output. Afterwards the recorder is finished,
 * the run's end is stored, and the exit status follows from how the run ended.
 */
#include "cli/lookup_command.h"

#include <unistd.h>

#include <map>
#include <set>
#include <unordered_set>

#include "cli/output_sink.h"
#include "cli/progress.h"
#include "cli/recorder.h"
#include "cli/recording.h"
#include "cli/sources.h"
#include "http/request_object.h"
#include "suggest/url.h"

namespace {

// What a run is asked to do: its keywords, expansion and service, and the
// job it continues (0: a new one).
struct Job {
  std::int64_t id = 0;
  std::vector<std::string> keywords{};
  ExpansionSettings expansion{};
  std::string origin{};
};

struct Tally {
  // Indexed by the Outcome value; both Summary and the report callback assume five outcomes, 0 to
  // 4.
  std::size_t byOutcome[5] = {};
  std::size_t lookups = 0, failures = 0, cached = 0;
  std::unordered_set<std::string> terms;
};

std::string Summary(const Tally& tally, const RunReport& report) {
  std::string text = std::to_string(tally.lookups) + " lookups (";
  // Every outcome is listed even at zero, so the line keeps one shape; the cached part appears
  // only when something was cached.
  for (int i = 0; i < 5; ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(tally.byOutcome[i]) + " " +
            std::string(OutcomeName(static_cast<Outcome>(i)));
  }
  text += "), " + std::to_string(tally.terms.size()) + " unique terms, " +
          std::to_string(report.requests) + " requests";
  if (tally.cached > 0) text += ", " + std::to_string(tally.cached) + " cached";
  return text;
}

// The newest run that did not finish and whose job no later run finished,
// or the run asked for.
std::optional<RunSummary> ResumeTarget(HistoryStore& history,
                                       std::int64_t requested) {
  const std::vector<RunSummary> runs = history.Runs();
  std::set<std::int64_t> finishedJobs;
  // A job counts as finished when any of its runs ended with kEndDone, so an unfinished run of
  // that job is never picked.
  for (const RunSummary& run : runs) {
    if (run.end == kEndDone) finishedJobs.insert(run.job);
  }
  for (const RunSummary& run : runs) {
    if (requested != 0 && run.id != requested) continue;
    if (finishedJobs.count(run.job) > 0) {
      if (requested != 0) {
        Say("run " + std::to_string(requested) +
            " belongs to a job that "
            "finished: nothing to resume");
      }
      continue;
    }
    return run;
  }
  // With a request, a finished job was already reported inside the loop, so only a missing id is
  // reported here.
  if (requested == 0) {
    Say("nothing to resume: every recorded run finished");
  } else if (std::none_of(runs.begin(), runs.end(), [&](const RunSummary& r) {
               return r.id == requested;
             })) {
    Say("no run " + std::to_string(requested) + " in the history");
  }
  return std::nullopt;
}

std::optional<Job> NewJob(const CliOptions& options) {
  const Loaded keywords = LoadKeywords(options);
  const Loaded modifiers = LoadModifiers(options);
  for (const Loaded* loaded : {&keywords, &modifiers}) {
    if (!loaded->error.empty()) {
      Say(loaded->error);
      return std::nullopt;
    }
  }
  // id stays 0, which marks a new job; an empty service option falls back to ServiceOrigin().
  return Job{
      .keywords = keywords.items,
      .expansion = {.depth = options.expandDepth,
                    .modifiers = modifiers.items,
                    .withModifiers = options.expandWithModifiers,
                    .withTags = options.expandWithTags},
      .origin = options.service.empty() ? ServiceOrigin() : options.service};
}

std::optional<Job> ResumedJob(HistoryStore& history, std::int64_t requested) {
  const std::optional<RunSummary> run = ResumeTarget(history, requested);
  if (!run) return std::nullopt;
  Job job{.id = run->job, .keywords = run->keywords, .origin = run->origin};
  // Empty keywords, or stored options that ReadRunOptions cannot read, refuse the resume instead
  // of running with default expansion.
  if (job.keywords.empty() || !ReadRunOptions(run->options, job.expansion)) {
    Say("run " + std::to_string(run->id) +
        " cannot be resumed: its record "
        "is incomplete");
    return std::nullopt;
  }
  return job;
}

}  // namespace

int RunLookupCommand(const CliOptions& options,
                     const std::atomic<bool>& interrupted) {
  std::unique_ptr<HistoryStore> history;
  if (!options.noHistory) {
    history = OpenHistoryFor(options);
    if (!history) return kExitUsage;
  }
  const std::optional<Job> job = options.resume
                                     ? ResumedJob(*history, options.resumeRun)
                                     : NewJob(options);
  if (!job) return kExitUsage;
  // The answers the job already has: a continued run asks none again.
  std::map<std::string, StoredLookup> jobAnswers;
  // Only a continued job has answers to reuse; a later answer in the list replaces an earlier one
  // with the same query text.
  if (history && job->id != 0) {
    for (StoredLookup& answer : history->JobAnswers(job->id)) {
      jobAnswers[answer.query] = std::move(answer);
    }
  }

  std::shared_ptr<RequestObject> requestObject = RequestObject::Create();
  if (!requestObject) {
    Say("libcurl could not be started");
    return kExitSomeFailed;
  }
  if (!options.caFile.empty()) {
    requestObject->SetCertificateAuthorityFile(options.caFile);
  }
  const ExchangeOptions exchangeOptions{
      .requestObject = requestObject,
      .timeoutSeconds = options.timeoutSeconds,
      .proxyAddress = options.proxy,
      .proxyUser = options.proxyUser,
      .proxyPassword = options.proxyPassword};

  std::int64_t runId = 0;
  if (history) {
    // The run is recorded before any lookup so that lookups can refer to runId; 0 means the
    // history refused, and the command returns without asking the service.
    runId = history->BeginRun(job->id, UnixNow(), job->keywords,
                              RunOptionsJson(job->expansion), job->origin);
    if (runId == 0) {
      Say("the history could not record the run: " + history->LastError());
      return kExitSomeFailed;
    }
  }

  // Answers a query without the service when it can. The job's own answers come first. Then, only
  // when maxAgeSeconds is set, FreshAnswer is called with now minus that age as the cutoff, so
  // 3600 gives a cutoff one hour back. Answers found that way are marked cached.
  const AnswerSource known =
      [&](const Query& query) -> std::optional<LookupRecord> {
    if (const auto found = jobAnswers.find(query.text);
        found != jobAnswers.end()) {
      return FromStored(found->second);
    }
    if (history && options.maxAgeSeconds) {
      if (const std::optional<StoredLookup> fresh = history->FreshAnswer(
              query.text, job->origin, UnixNow() - *options.maxAgeSeconds)) {
        LookupRecord record = FromStored(*fresh);
        record.cached = true;
        return record;
      }
    }
    return std::nullopt;
  };

  OutputSink output(options.outputFile, options.format, options.encoding);
  const std::unique_ptr<OutputWriter> writer = MakeWriter(options.format);
  ProgressDisplay progress(stderr, !options.quiet && isatty(STDERR_FILENO));
  Tally tally;
  // Runs on the recorder's thread once the lookup is in the history.
  const auto report = [&](const FinishedLookup& finished) {
    const LookupRecord& record = finished.record;
    ++tally.lookups;
    // The outcome's value indexes byOutcome directly.
    ++tally.byOutcome[static_cast<int>(record.result.outcome)];
    if (record.cached) ++tally.cached;
    for (const Suggestion& s : record.result.suggestions) {
      tally.terms.insert(s.term);
    }
    if (!IsAnswered(record.result.outcome)) {
      ++tally.failures;
      // The progress line is cleared first so that the failure message does not share its line.
      progress.Clear();
      Say("\"" + record.query.text +
          "\": " + std::string(OutcomeName(record.result.outcome)) + ": " +
          record.result.error);
    }
    output.Emit(writer->Lookup(record));
    // planned is done plus still queued, so it grows as expansion adds queries: 10 done with 5
    // queued gives 15.
    progress.Show(ProgressLine({.done = tally.lookups,
                                .planned = tally.lookups + finished.queued,
                                .uniqueTerms = tally.terms.size(),
                                .failures = tally.failures,
                                .cached = tally.cached},
                               finished.next));
  };
  LookupRecorder recorder(history.get(), runId, report);
  const LookupSink onLookup = [&](const LookupRecord& record,
                                  const ExpansionQueue& queue) {
    // The queue size and next query are read now, while the queue still reflects this lookup, and
    // Submit's result goes back to RunLookups.
    return recorder.Submit({.record = record,
                            .queued = queue.pending.size(),
                            .next = queue.pending.empty()
                                        ? std::string()
                                        : queue.pending.front().text});
  };

  ExpansionQueue queue;
  QueueKeywords(queue, job->keywords);
  const RunSettings settings{.expansion = job->expansion,
                             .delayMs = options.delayMs,
                             .maxRequests = options.maxRequests};
  output.Emit(writer->Begin());
  // The cancel flag points at interrupted only while RunLookups runs, and it is cleared right
  // after.
  SetTransferCancelFlag(&interrupted);
  const RunReport runReport = RunLookups(
      queue, settings,
      [&](const std::string& query) {
        return SuggestionUrlUtf8(job->origin, query);
      },
      [&](const Text& url) {
        return ExchangeWithService(url, exchangeOptions);
      },
      known, onLookup, interrupted);
  SetTransferCancelFlag(nullptr);
  // The recorder is finished before the run's end is stored, and before the tally is read for the
  // messages and the exit status.
  const bool recorded = recorder.Finish();
  progress.Clear();
  if (!recorded) {
    Say("the history could not record a lookup: " + recorder.Error());
  }
  // The end name comes from runReport.end; a failure to store it does not change the exit status.
  if (history) {
    (void)history->EndRun(runId, UnixNow(), RunEndName(runReport.end));
  }

  const bool written = output.Finish();
  // The resume hint is added only when there is a history to resume from.
  const std::string left = std::to_string(runReport.lookupsLeft) +
                           " queued lookups left" +
                           (history ? "; finder-cli --resume continues" : "");
  switch (runReport.end) {
    case RunEnd::kBudget:
      // Only the budget message respects quiet; refused and interrupted runs are always reported.
      if (!options.quiet) {
        Say("stopped at the budget of " + std::to_string(options.maxRequests) +
            " requests (--max-requests); " + left);
      }
      break;
    case RunEnd::kRefused:
      Say("stopped: " + std::to_string(settings.failuresToStop) +
          " lookups in a row failed; the service seems to be refusing "
          "requests (" +
          left + ")");
      break;
    case RunEnd::kInterrupted:
      Say("interrupted; what was found so far is written (" + left + ")");
      break;
    case RunEnd::kStopped:
    case RunEnd::kDone:
      break;
  }
  // The summary appears whenever a lookup failed; otherwise it appears only on an interactive,
  // non-quiet stderr.
  if (tally.failures > 0 || (!options.quiet && isatty(STDERR_FILENO))) {
    Say(Summary(tally, runReport));
  }
  // Interruption outranks every other status. A failed write or record, any failed lookup, or a
  // refused or stopped run gives kExitSomeFailed.
  if (runReport.end == RunEnd::kInterrupted) return kExitInterrupted;
  if (!written || !recorded || tally.failures > 0 ||
      runReport.end == RunEnd::kRefused || runReport.end == RunEnd::kStopped) {
    return kExitSomeFailed;
  }
  return kExitAllAnswered;
}
