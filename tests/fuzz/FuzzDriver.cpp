// A small mutation driver for the readers' fuzz targets, for compilers without libFuzzer: each
// target defines the libFuzzer entry point LLVMFuzzerTestOneInput and links this main. It runs the
// seed corpus, then mutated inputs (bit and byte changes, insertions and deletions, copies,
// splices of two inputs, tokens of JSON and of the seeds, interesting numbers) for a number of
// runs or seconds, on the sanitizer build. A target with a custom mutator gets its inputs from
// that, and the mutations above stand for libFuzzer's own (LLVMFuzzerMutate). A crash, a sanitizer
// report or an exception that escapes the target ends the program; the input that caused it is
// written first.
//
//   fuzz_NAME --corpus DIR [--runs N] [--seconds S] [--seed X] [--crash-dir DIR]
// Prints "NAME: N executions in S s" at the end.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "tests/fuzz/FuzzTarget.h"

extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)(void));

namespace {

constexpr size_t kMaxInput = 65536;

namespace fs = std::filesystem;

std::string g_CrashDir = ".";
std::string g_Current;

void SaveCurrent() {
  std::string path = g_CrashDir + "/crash-input";
  std::ofstream out(path, std::ios::binary);
  out.write(g_Current.data(), static_cast<std::streamsize>(g_Current.size()));
  std::fprintf(stderr, "fuzz: the failing input is in %s\n", path.c_str());
}

const char* const kTokens[] = {"{",
                               "}",
                               "[",
                               "]",
                               "\"",
                               ":",
                               ",",
                               " ",
                               "null",
                               "true",
                               "false",
                               "0",
                               "-0",
                               "1",
                               "-1",
                               "2147483647",
                               "2147483648",
                               "-2147483648",
                               "-2147483649",
                               "4294967296",
                               "9223372036854775808",
                               "1e309",
                               "-1e309",
                               "1.5",
                               "1e3",
                               "0x10",
                               "\"\"",
                               "\"\\u0000\"",
                               "\"\\ud800\"",
                               "\"..\"",
                               "\"../x\"",
                               "\"/abs\"",
                               "\"a/b\"",
                               "\"\\n\"",
                               "\xef\xbb\xbf",
                               "\xff",
                               "\xc3\x28",
                               "{}",
                               "[]",
                               "\"True\"",
                               "\"200\""};

class Mutator {
 public:
  Mutator(std::vector<std::string> seeds, unsigned seed) : m_Seeds(std::move(seeds)), m_Rng(seed) {
    std::set<std::string> tokens(std::begin(kTokens), std::end(kTokens));
    // Every quoted string of the seeds is a token too (keys, names).
    for (const std::string& s : m_Seeds)
      for (size_t i = s.find('"'); i != std::string::npos; i = s.find('"', i + 1)) {
        size_t end = s.find('"', i + 1);
        if (end == std::string::npos) break;
        if (end - i < 40) tokens.insert(s.substr(i, end - i + 1));
        i = end;
      }
    m_Tokens.assign(tokens.begin(), tokens.end());
  }

  std::string Next() {
    // Half from a seed, half from a recent input, so mutations build on each other.
    std::string input = (m_Recent.empty() || Pick(2) == 0) ? m_Seeds[Pick(m_Seeds.size())]
                                                           : m_Recent[Pick(m_Recent.size())];
    if (LLVMFuzzerCustomMutator) {
      size_t size = input.size();
      input.resize(std::max(size, kMaxInput));
      size = LLVMFuzzerCustomMutator(reinterpret_cast<std::uint8_t*>(input.data()), size,
                                     input.size(), static_cast<unsigned>(m_Rng()));
      input.resize(size);
    } else {
      MutateSteps(input);
    }
    if (input.size() > kMaxInput) input.resize(kMaxInput);
    if (m_Recent.size() < 64)
      m_Recent.push_back(input);
    else
      m_Recent[Pick(m_Recent.size())] = input;
    return input;
  }

  // One to four of the mutations below.
  void MutateSteps(std::string& input) {
    int steps = 1 + static_cast<int>(Pick(4));
    for (int i = 0; i < steps; ++i) Mutate(input);
  }

 private:
  size_t Pick(size_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(m_Rng);
  }

  void Mutate(std::string& s) {
    size_t at = Pick(s.size() + 1);
    switch (Pick(9)) {
      case 0:
        if (!s.empty()) s[Pick(s.size())] ^= static_cast<char>(1u << Pick(8));
        break;
      case 1:
        if (!s.empty()) s[Pick(s.size())] = static_cast<char>(Pick(256));
        break;
      case 2:
        s.insert(at, 1, static_cast<char>(Pick(256)));
        break;
      case 3:
        if (!s.empty()) s.erase(Pick(s.size()), 1 + Pick(8));
        break;
      case 4: {
        if (s.empty()) break;
        size_t from = Pick(s.size());
        std::string piece = s.substr(from, 1 + Pick(32));
        s.insert(at, piece);
        break;
      }
      case 5:
      case 6:
        s.insert(at, m_Tokens[Pick(m_Tokens.size())]);
        break;
      case 7: {
        // A number in the input becomes an interesting one.
        size_t digit = s.find_first_of("0123456789", Pick(s.size() + 1));
        if (digit == std::string::npos) break;
        size_t end = s.find_first_not_of("0123456789.eE+-", digit);
        const char* numbers[] = {"0",    "-1",         "2147483647", "2147483648", "-2147483649",
                                 "1e40", "4294967296", "0.5",        "007"};
        s.replace(digit, (end == std::string::npos ? s.size() : end) - digit,
                  numbers[Pick(std::size(numbers))]);
        break;
      }
      default: {
        // Splice: the head of this input and the tail of another.
        const std::string& other = m_Seeds[Pick(m_Seeds.size())];
        s = s.substr(0, at) + other.substr(Pick(other.size() + 1));
        break;
      }
    }
  }

  std::vector<std::string> m_Seeds;
  std::vector<std::string> m_Recent;
  std::vector<std::string> m_Tokens;
  std::mt19937 m_Rng;
};

Mutator* g_Mutator = nullptr;

std::vector<std::string> ReadCorpus(const std::string& folder) {
  std::vector<std::string> seeds;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    seeds.push_back(ss.str());
  }
  return seeds;
}

void Run(const std::string& input) {
  g_Current = input;
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

}  // namespace

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize) {
  std::string input(reinterpret_cast<const char*>(data), size);
  g_Mutator->MutateSteps(input);
  if (input.size() > maxSize) input.resize(maxSize);
  std::memcpy(data, input.data(), input.size());
  return input.size();
}

int main(int argc, char** argv) {
  std::string corpus;
  long runs = -1;
  double seconds = -1;
  unsigned seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i];
    if (key == "--corpus")
      corpus = argv[i + 1];
    else if (key == "--runs")
      runs = std::atol(argv[i + 1]);
    else if (key == "--seconds")
      seconds = std::atof(argv[i + 1]);
    else if (key == "--seed")
      seed = static_cast<unsigned>(std::atol(argv[i + 1]));
    else if (key == "--crash-dir")
      g_CrashDir = argv[i + 1];
  }
  if (corpus.empty() || (runs < 0 && seconds < 0)) {
    std::fprintf(stderr, "usage: %s --corpus DIR (--runs N | --seconds S) [--seed X]\n", argv[0]);
    return 2;
  }
  std::vector<std::string> seeds = ReadCorpus(corpus);
  if (seeds.empty()) {
    std::fprintf(stderr, "fuzz: the corpus %s is empty\n", corpus.c_str());
    return 2;
  }
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(SaveCurrent);
  std::set_terminate([] {
    std::string what = "an unknown exception";
    try {
      if (std::exception_ptr e = std::current_exception()) std::rethrow_exception(e);
    } catch (const std::exception& e) {
      what = std::string(typeid(e).name()) + ": " + e.what();
    } catch (...) {
    }
    std::fprintf(stderr, "fuzz: an exception escaped the target: %s\n", what.c_str());
    SaveCurrent();
    std::abort();
  });

  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  long executions = 0;
  for (const std::string& s : seeds) {
    Run(s);
    ++executions;
  }
  Mutator mutator(seeds, seed);
  g_Mutator = &mutator;
  while ((runs < 0 || executions < runs) && (seconds < 0 || elapsed() < seconds)) {
    Run(mutator.Next());
    ++executions;
  }
  // A leak is reported at exit, after the globals above are gone, and belongs to no one input.
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
  std::printf("%s: %ld executions in %.1f s\n", fs::path(argv[0]).filename().c_str(), executions,
              elapsed());
  return 0;
}
