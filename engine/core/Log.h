// The engine log: three levels, one line per event, written to whatever sinks are installed.
// Nothing in the engine or the system writes to standard output or standard error except through a
// sink. Messages are kept raw; only sinks that write lines escape them (see FileLogSink).
//
// Thread-safe: workers may log; sinks are called under one lock, in installation order.
#pragma once

#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog {
class logger;
}

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

// "info", "warning", "error".
std::string_view LogLevelName(LogLevel level);

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view message) = 0;
};

class Log {
 public:
  static void Info(std::string_view message) { Write(LogLevel::Info, message); }
  static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  static void Error(std::string_view message) { Write(LogLevel::Error, message); }
  static void Write(LogLevel level, std::string_view message);
  // Error level, the exception's full text ("<type>: <message>").
  static void Exception(const std::exception& e);
  static void Exception(std::exception_ptr e);

  static void AddSink(std::shared_ptr<LogSink> sink);
  static void RemoveSink(const std::shared_ptr<LogSink>& sink);
  static void RemoveAllSinks();

  // "\" as "\\", line feed as "\n", carriage return as "\r", tab as "\t".
  static std::string Escape(std::string_view message);
};

// Keeps every event with its raw message; tests read it.
class CaptureLogSink : public LogSink {
 public:
  struct Entry {
    LogLevel level;
    std::string message;
  };

  void Write(LogLevel level, std::string_view message) override;
  std::vector<Entry> Entries() const;
  std::vector<std::string> Messages(LogLevel level) const;
  bool Contains(std::string_view fragment) const;
  size_t Count(std::string_view fragment) const;
  void Clear();

 private:
  mutable std::mutex m_Mutex;
  std::vector<Entry> m_Entries;
};

// One line per event: level, a tab, the escaped message. Flushed per line, so a killed process
// leaves every line it logged.
class FileLogSink : public LogSink {
 public:
  explicit FileLogSink(const std::string& path, bool truncate = true);
  ~FileLogSink() override;
  void Write(LogLevel level, std::string_view message) override;

 private:
  std::shared_ptr<spdlog::logger> m_Logger;
};

// Writes events at or above a level to a stream (standard error by default) as "level: message",
// escaped like the file sink.
class ConsoleLogSink : public LogSink {
 public:
  explicit ConsoleLogSink(LogLevel minLevel = LogLevel::Error, std::FILE* stream = stderr);
  void Write(LogLevel level, std::string_view message) override;

 private:
  LogLevel m_MinLevel;
  std::FILE* m_Stream;
};

// Installs a capture sink for the lifetime of the object (tests).
class ScopedLogCapture {
 public:
  ScopedLogCapture();
  ~ScopedLogCapture();
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
  CaptureLogSink& operator*() { return *m_Sink; }
  CaptureLogSink* operator->() { return m_Sink.get(); }

 private:
  std::shared_ptr<CaptureLogSink> m_Sink;
};

}  // namespace engine
