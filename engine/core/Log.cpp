/*
 * Sends each log event to the installed sinks and implements the capture, file and console sinks.
 * The sink list is process-wide state behind one mutex, which is held while sinks write. The
 * capture sink has its own mutex as well, because its entries are read outside that lock. The file
 * and console sinks escape messages so that an event stays on one line.
 */
#include "engine/core/Log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>

#include <algorithm>
#include <atomic>

#include "engine/core/Exceptions.h"

namespace engine {

namespace {

struct LogState {
  std::mutex mutex;
  std::vector<std::shared_ptr<LogSink>> sinks;
};

LogState& State() {
  static LogState* state = new LogState();  // never destroyed: workers may log during exit
  return *state;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  // Reached only by a value cast from outside the enumerators.
  return "info";
}

// The mutex is not recursive and stays held during the sink calls, so a sink must not log or add
// or remove sinks from its Write.
void Log::Write(LogLevel level, std::string_view message) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  for (auto& sink : state.sinks) sink->Write(level, message);
}

void Log::Exception(const std::exception& e) { Error(FullText(e)); }

void Log::Exception(std::exception_ptr e) { Error(FullText(e)); }

void Log::AddSink(std::shared_ptr<LogSink> sink) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.sinks.push_back(std::move(sink));
}

// Matches by pointer and drops every entry for that sink. Since Write holds the same lock, no
// write to the sink is still running through the log once this returns.
void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  std::erase(state.sinks, sink);
}

void Log::RemoveAllSinks() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.sinks.clear();
}

// The backslash is escaped too, so a real line feed (\n) and a typed backslash followed by n (\\n)
// stay distinct.
std::string Log::Escape(std::string_view message) {
  std::string out;
  out.reserve(message.size());
  for (char c : message) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void CaptureLogSink::Write(LogLevel level, std::string_view message) {
  std::lock_guard lock(m_Mutex);
  m_Entries.push_back({level, std::string(message)});
}

// Returns a copy, so the caller can walk it while other threads keep logging.
std::vector<CaptureLogSink::Entry> CaptureLogSink::Entries() const {
  std::lock_guard lock(m_Mutex);
  return m_Entries;
}

std::vector<std::string> CaptureLogSink::Messages(LogLevel level) const {
  std::lock_guard lock(m_Mutex);
  std::vector<std::string> out;
  for (auto& e : m_Entries)
    if (e.level == level) out.push_back(e.message);
  return out;
}

// Takes no lock itself: Count locks the same non-recursive mutex.
bool CaptureLogSink::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

// Counts entries, not occurrences: "aa" counts once for the fragment "a". An empty fragment
// matches every entry.
size_t CaptureLogSink::Count(std::string_view fragment) const {
  std::lock_guard lock(m_Mutex);
  return static_cast<size_t>(std::count_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) {
    return e.message.find(fragment) != std::string::npos;
  }));
}

void CaptureLogSink::Clear() {
  std::lock_guard lock(m_Mutex);
  m_Entries.clear();
}

FileLogSink::FileLogSink(const std::string& path, bool truncate) {
  static std::atomic<int> s_Counter{0};
  auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, truncate);
  // The counter gives each logger its own name, even for two sinks on one path.
  m_Logger = std::make_shared<spdlog::logger>("engine-file-" + std::to_string(++s_Counter), sink);
  m_Logger->set_pattern("%l\t%v");
  m_Logger->set_level(spdlog::level::trace);
  // Trace is the lowest level, so every event triggers a flush.
  m_Logger->flush_on(spdlog::level::trace);
}

FileLogSink::~FileLogSink() = default;

void FileLogSink::Write(LogLevel level, std::string_view message) {
  spdlog::level::level_enum lvl = level == LogLevel::Error     ? spdlog::level::err
                                  : level == LogLevel::Warning ? spdlog::level::warn
                                                               : spdlog::level::info;
  // The message goes in as an argument, so braces in it are not read as format fields.
  m_Logger->log(lvl, "{}", Log::Escape(message));
}

// The stream is borrowed: it must outlive the sink, which never closes it.
ConsoleLogSink::ConsoleLogSink(LogLevel minLevel, std::FILE* stream)
    : m_MinLevel(minLevel), m_Stream(stream) {}

void ConsoleLogSink::Write(LogLevel level, std::string_view message) {
  if (static_cast<int>(level) < static_cast<int>(m_MinLevel)) return;
  // The line is built whole so that it goes out in a single fwrite.
  std::string line = std::string(LogLevelName(level)) + ": " + Log::Escape(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), m_Stream);
  std::fflush(m_Stream);
}

ScopedLogCapture::ScopedLogCapture() : m_Sink(std::make_shared<CaptureLogSink>()) {
  Log::AddSink(m_Sink);
}

ScopedLogCapture::~ScopedLogCapture() { Log::RemoveSink(m_Sink); }

}  // namespace engine
