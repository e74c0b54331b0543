#include "platform/process.h"

#include <windows.h>

#include "platform/win32/utf8.h"

namespace velmo {
namespace {

// Quotes one argument the way the C runtime's command-line parser reads it back.
std::wstring QuoteArg(const std::wstring& a) {
  if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) return a;
  std::wstring out = L"\"";
  std::size_t slashes = 0;
  for (wchar_t c : a) {
    if (c == L'\\') {
      ++slashes;
    } else if (c == L'"') {
      out.append(slashes * 2 + 1, L'\\');
      out += c;
      slashes = 0;
    } else {
      out.append(slashes, L'\\');
      out += c;
      slashes = 0;
    }
  }
  out.append(slashes * 2, L'\\');
  out += L'"';
  return out;
}

// A job that ends every process in it when its last handle closes: ours, held while the child
// runs, which the system closes when this process ends, however it ends. Null when none can be made.
HANDLE MakeEndingJob() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!job) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    CloseHandle(job);
    return nullptr;
  }
  return job;
}

class Win32Child final : public ChildProcess {
 public:
  Win32Child(HANDLE process, HANDLE input, HANDLE output, HANDLE job)
      : process_(process), input_(input), output_(output), job_(job) {}
  ~Win32Child() override {
    CloseInput();
    CloseOutput();
    if (process_) {
      Kill();
      Wait();
    }
    if (job_) CloseHandle(job_);
  }
  bool Write(const void* data, std::size_t size) override {
    const char* p = static_cast<const char*>(data);
    while (size > 0 && input_) {
      DWORD chunk = size > (1u << 30) ? (1u << 30) : DWORD(size), written = 0;
      if (!WriteFile(input_, p, chunk, &written, nullptr) || written == 0) return false;
      p += written;
      size -= written;
    }
    return size == 0;
  }
  void CloseInput() override {
    if (input_) CloseHandle(input_);
    input_ = nullptr;
  }
  bool ReadOutput(std::string& out, std::size_t maxBytes) override {
    out.clear();
    if (!output_) return false;
    char buf[4096];
    for (;;) {
      DWORD n = 0;
      if (!ReadFile(output_, buf, sizeof buf, &n, nullptr)) {
        // The child closing its end is how the output ends; anything else is a failure.
        const bool ended = GetLastError() == ERROR_BROKEN_PIPE;
        CloseOutput();
        return ended;
      }
      if (n == 0) break;
      if (out.size() + n > maxBytes) {
        out.append(buf, maxBytes - out.size());
        CloseOutput();
        return false;
      }
      out.append(buf, n);
    }
    CloseOutput();
    return true;
  }
  int Wait() override {
    if (!process_) return exit_;
    WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    exit_ = (GetExitCodeProcess(process_, &code) && !killed_) ? int(code) : -1;
    CloseHandle(process_);
    process_ = nullptr;
    return exit_;
  }
  void Kill() override {
    if (process_ && TerminateProcess(process_, 1)) killed_ = true;
  }

 private:
  void CloseOutput() {
    if (output_) CloseHandle(output_);
    output_ = nullptr;
  }

  HANDLE process_;
  HANDLE input_;
  HANDLE output_;
  HANDLE job_;  // null for a child that outlives us
  bool killed_ = false;
  int exit_ = -1;
};

}  // namespace

std::unique_ptr<ChildProcess> StartProcess(const std::vector<std::string>& args, const ProcessOptions& options) {
  if (args.empty()) return nullptr;
  std::wstring cmd;
  for (const std::string& a : args) {
    if (!cmd.empty()) cmd += L' ';
    cmd += QuoteArg(WidenUtf8(a));
  }
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr, nul = INVALID_HANDLE_VALUE;
  if (options.pipeInput) {
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return nullptr;
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);  // only the child's end is inherited
  }
  HANDLE outRead = nullptr, outWrite = nullptr;
  if (options.captureOutput) {
    if (!CreatePipe(&outRead, &outWrite, &sa, 0)) {
      if (readEnd) CloseHandle(readEnd);
      if (writeEnd) CloseHandle(writeEnd);
      return nullptr;
    }
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  }
  if (options.quiet)
    nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = options.pipeInput ? readEnd : GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = options.captureOutput ? outWrite : options.quiet ? nul : GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = options.quiet ? nul : GetStdHandle(STD_ERROR_HANDLE);
  // Tied to us, the child starts suspended and runs only once it is in the job, so nothing it
  // starts can be outside it; one that cannot be tied is not started.
  HANDLE job = options.outlivesParent ? nullptr : MakeEndingJob();
  if (!options.outlivesParent && !job) {
    if (readEnd) CloseHandle(readEnd);
    if (writeEnd) CloseHandle(writeEnd);
    if (outRead) CloseHandle(outRead);
    if (outWrite) CloseHandle(outWrite);
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    return nullptr;
  }
  PROCESS_INFORMATION pi{};
  const DWORD flags = CREATE_NO_WINDOW | (job ? CREATE_SUSPENDED : 0);
  BOOL ok = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &si, &pi);
  if (ok && job && !AssignProcessToJobObject(job, pi.hProcess)) {
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ok = FALSE;
  }
  if (job && !ok) {
    CloseHandle(job);
    job = nullptr;
  }
  if (readEnd) CloseHandle(readEnd);
  // Our copy of the child's end must go, or reading would never see the end of the output.
  if (outWrite) CloseHandle(outWrite);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!ok) {
    if (writeEnd) CloseHandle(writeEnd);
    if (outRead) CloseHandle(outRead);
    return nullptr;
  }
  if (job) ResumeThread(pi.hThread);
  CloseHandle(pi.hThread);
  return std::make_unique<Win32Child>(pi.hProcess, writeEnd, outRead, job);
}

std::string ExecutablePath() {
  std::wstring buf(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, buf.data(), DWORD(buf.size()));
  if (n == 0 || n >= buf.size()) return {};
  buf.resize(n);
  return NarrowToUtf8(buf);
}

}  // namespace velmo
