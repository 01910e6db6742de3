/*
 * Builds and tears down the running game around the interpreter. The constructor creates any
 * runtime piece the caller left out, installs a disk-prompt adapter and runs Start. Start restores
 * save captions and status data, finds the game data, reads the project file and places a new
 * TCallMan on the start page. Every early return from Start leaves quit_requested_ set, so the
 * player closes. The destructor runs the exit page once, saves status only when an interpreter
 * exists, and detaches what was attached to the shared file manager, parameters and functions.
 */
#include "scenario/project.h"
#include "scenario/save_entries.h"

#include <charconv>

#include "core/cp932.h"
#include "core/errors.h"
#include "core/text_format.h"
#include "scenario/interpreter_state.h"
#include "params/param_values.h"
#include "scenario/install_file.h"
#include "scenario/messages.h"
#include "scenario/project_functions.h"
#include "vfs/archive.h"
#include "vfs/real_files.h"

namespace kest {

namespace {

constexpr char kProjectFileName[] = "kest.kpb";
constexpr char kOriginalProjectFileName[] = "/original_kest.kpb";
constexpr char kInstallFileName[] = "install.dat";
constexpr char kGameDataName[] = "game.dat";

// The disk prompt comes from the title's file, so it is never a format: "%d" is replaced as text.
std::string ReplaceDiskNumber(std::string prompt, std::int32_t disk) {
  const std::string number = std::to_string(disk);
  for (std::size_t at = prompt.find("%d"); at != std::string::npos; at = prompt.find("%d", at + number.size()))
    prompt.replace(at, 2, number);
  return prompt;
}

// Opens "save.dat" as an archive: a missing file is an empty archive.
TVrFileCollection OpenSaveFile(const std::string& path) {
  TVrFileCollection archive;
  archive.LoadFromFile(path);
  return archive;
}

// Takes the variant alternative that matches the type code. An unknown code yields null, which
// CreateDeclaredVariables skips.
std::unique_ptr<TCustomParam> DeclaredValue(const DeclaredVariable& variable) {
  switch (variable.type) {
    case PT_INT: {
      auto value = std::make_unique<TParamInt>();
      value->SetInt(std::get<std::int32_t>(variable.value));
      return value;
    }
    case PT_FLOAT: {
      auto value = std::make_unique<TParamFloat>();
      value->SetFloat(std::get<long double>(variable.value));
      return value;
    }
    case PT_BOOL: {
      auto value = std::make_unique<TParamFlag>();
      value->SetBool(std::get<bool>(variable.value));
      return value;
    }
    case PT_STR: {
      auto value = std::make_unique<TParamStr>();
      value->SetStr(std::get<std::string>(variable.value));
      return value;
    }
    default:
      return nullptr;
  }
}

}  // namespace

// Lets the file manager ask for another disk with the project's own texts.
class TProject::DiskPromptAdapter : public TDiskPrompt {
 public:
  explicit DiskPromptAdapter(TProject& project) : project_(project) {}
  std::string ProjectTitle() const override { return project_.Title; }
  // True only when the user answers OK. Each "%d" in the title's prompt becomes the disk number.
  bool AskForDisk(std::int32_t disk_number) override {
    return project_.host_.ShowMessage(project_.Title, ReplaceDiskNumber(project_.DiskPrompt, disk_number),
                                      TProjectHost::Icon::Information, TProjectHost::Buttons::OkCancel);
  }
  bool ConfirmQuit() override {
    return project_.host_.ShowMessage(project_.Title, project_.ExitMessage, TProjectHost::Icon::Information,
                                      TProjectHost::Buttons::OkCancel);
  }
  // Has the same effect as TProject::RequestQuit: the flag stops RunScript, and the host closes
  // once the frame is over.
  void RequestQuit() override {
    project_.quit_requested_ = true;
    project_.host_.RequestClose();
  }

 private:
  TProject& project_;
};

std::int32_t ReadStatusHeader(ByteReader& in) {
  const std::size_t start = in.Position();
  // "Status103" yields 103. Data that is too short or does not start with "Status" is rewound. A
  // non-digit among the three version characters fails the reader.
  if (in.Remaining() >= 9 && in.Chars(6) == "Status") {
    std::int32_t version = 0;
    for (char digit : in.Chars(3)) {
      if (digit < '0' || digit > '9') in.Fail("status data header without a version");
      version = version * 10 + (digit - '0');
    }
    return version;
  }
  in.Seek(start);
  return 0;
}

// The number of frames' runs the exit page gets: it has no frames of its own, so a page that
// waits for ever would otherwise keep the player from closing.
constexpr int kExitPageRuns = 10000;

TProject::TProject(TVrFileManager& files, TParamCollection& params, TProjectHost& host, ProjectStartup startup,
                   ProjectRuntime runtime)
    : files_(files), params_(params), host_(host), startup_(std::move(startup)) {
  // Each runtime piece left null is created and owned here. The raw pointers then point at either
  // the caller's piece or the owned one, so the rest of the class uses only functions_, scene_ and
  // clock_.
  if (!runtime.functions) own_functions_ = std::make_unique<TSysFuncMan>();
  if (!runtime.scene) own_scene_ = std::make_unique<TEmptyScene>();
  if (!runtime.clock) own_clock_ = std::make_unique<TFrameClock>();
  functions_ = runtime.functions ? runtime.functions : own_functions_.get();
  scene_ = runtime.scene ? runtime.scene : own_scene_.get();
  clock_ = runtime.clock ? runtime.clock : own_clock_.get();
  // The adapter refers back to this object, so every exit path removes it again.
  files_.SetDiskPrompt(std::make_shared<DiskPromptAdapter>(*this));
  try {
    Start();
  } catch (...) {
    params_.SetSystemState(std::make_unique<TSystemState>());
    functions_->SetHost(nullptr);
    files_.SetDiskPrompt(nullptr);
    throw;
  }
}

TProject::~TProject() {
  // Exit page errors are swallowed because a destructor must not throw. The call does nothing if
  // the exit page already ran.
  try {
    RunExitPage();
  } catch (const std::exception&) {
    // The caller that wants the exit page's errors runs it itself before.
  }
  if (call_man_) SaveStatus();  // only a project that started has status data of its own
  // The installed system state refers to call_man_, which is destroyed with this object, so it is
  // replaced with a fresh one first.
  params_.SetSystemState(std::make_unique<TSystemState>());
  functions_->SetHost(nullptr);
  files_.SetDiskPrompt(nullptr);
}

void TProject::RunScript() {
  if (call_man_ && !quit_requested_) call_man_->Run();
}

void TProject::RunExitPage() {
  // The flag is set before anything runs, so a second call, including the destructor's, does
  // nothing even after this run threw.
  if (exit_page_done_) return;
  exit_page_done_ = true;
  if (ExitPage.empty() || !call_man_) return;
  // Sets quit_requested_ on every way out, exceptions included.
  struct QuitAgain {
    bool& quit;
    ~QuitAgain() { quit = true; }
  } quit_again{quit_requested_};
  call_man_->Start(ExitPage);
  // Cleared only for the loop. The loop ends at the script's end, at a quit request, or after
  // kExitPageRuns runs.
  quit_requested_ = false;
  for (int run = 0; run < kExitPageRuns && !quit_requested_ && !call_man_->MainScriptEnded(); ++run) call_man_->Run();
}

void TProject::LoadPage(TPage& page, const std::string& name) { page.LoadPage(files_, name); }

void TProject::RequestQuit() {
  quit_requested_ = true;
  host_.RequestClose();
}

// Only records the request. ProcessPending carries it out at the end of the frame.
void TProject::RequestSave(std::int32_t slot, std::string page, std::int32_t index, std::string caption) {
  PendingSave = slot;
  PendingSavePage = std::move(page);
  PendingSaveIndex = index;
  PendingSaveCaption = std::move(caption);
}

void TProject::Start() {
  // The player's own settings until the project file is read.
  FrameWait = true;
  SoundExtensions = "wav.wma.ogg";
  DiskPrompt = Message(ScenarioMessage::DefaultDiskPrompt);
  ExitMessage = Message(ScenarioMessage::DefaultExitMessage);
  // Set until the project is read, so every early return below leaves the player closing.
  quit_requested_ = true;
  // Captions and status variables are read before the project file, so restored variables keep
  // their values over the declared initial ones.
  ReadSaveCaptions();
  RestoreStatusData();
  // A placeholder caption for the messages shown while the game data is located. The project's
  // settings replace it once ReadProject succeeds.
  Title = Message(ScenarioMessage::CaptionInformation);

  // The game data is located only for an empty command line, or for one whose first argument is
  // "/config" or "--config".
  const bool no_folder_given = startup_.arguments.empty() || startup_.arguments.front() == "/config" ||
                               startup_.arguments.front() == "--config";
  if (no_folder_given && !LocateGameData()) return;
  if (!ReadProject()) return;
  // Cleared once the project is read. The start page check below can set it again.
  quit_requested_ = false;
  ReadOriginalFolderDisks();

  // The interpreter starts on the start page; a title without one cannot run.
  call_man_ = std::make_unique<TCallMan>(InterpreterServices{params_, *functions_, *scene_, *clock_, *this});
  // The system state and the function host are attached only once an interpreter exists. The
  // destructor detaches both.
  params_.SetSystemState(std::make_unique<TInterpreterState>(*call_man_, *clock_));
  functions_->SetHost(std::make_unique<TProjectFunctionHost>(*this, files_));
  if (StartPage.empty() || !files_.Exists(StartPage)) {
    host_.ShowMessage(Message(ScenarioMessage::CaptionWarning), Message(ScenarioMessage::NoStartPage),
                      TProjectHost::Icon::Warning, TProjectHost::Buttons::Ok);
    quit_requested_ = true;
    return;
  }
  call_man_->Start(StartPage);
}

void TProject::RestoreStatusData() {
  // A missing file opens as an empty archive, so a first run restores nothing.
  TVrFileCollection save = OpenSaveFile(startup_.save_file);
  if (save.IndexOf(kStatusEntryName) < 0) return;
  const Bytes status = save.ReadEntry(kStatusEntryName);
  ByteReader in(status, startup_.save_file + ":" + kStatusEntryName);
  const std::int32_t version = ReadStatusHeader(in);
  params_.LoadStatus(in, version);
  // The read marks and the table data belong to subsystems that restore their own parts.
  RestoreStatusTail(in, version);
}

bool TProject::ReadProject() {
  Bytes bytes;
  try {
    // Any KestError while reading counts as a missing file. No message is shown, and StartStop()
    // reports why.
    bytes = files_.ReadFile(kProjectFileName);
  } catch (const KestError&) {
    start_stop_ = SilentStop::kNoProjectFile;  // the player closes without a word
    return false;
  }
  // An empty file shows a warning instead, and start_stop_ stays kNone.
  if (bytes.empty()) {
    host_.ShowMessage(Message(ScenarioMessage::CaptionWarning), Message(ScenarioMessage::NoProject),
                      TProjectHost::Icon::Warning, TProjectHost::Buttons::Ok);
    return false;
  }
  const ProjectFile project = ReadProjectFile(bytes, kProjectFileName);
  // Recorded even when the file is too new, so ProjectVersionRead() can report the version that
  // was met.
  project_version_read_ = project.version;
  if (project.version > kNewestProjectVersion) {
    start_stop_ = SilentStop::kProjectTooNew;
    return false;
  }

  // Copies the ProjectSettings part of the parsed file into this object's settings base.
  static_cast<ProjectSettings&>(*this) = project;
  host_.SetApplicationTitle(Title);
  host_.SceneSizeKnown(ScreenWidth, ScreenHeight);
  CreateDeclaredVariables(project.Variables);
  FolderDisks.Assign(project.FolderDisks);
  return true;
}

void TProject::CreateDeclaredVariables(const std::vector<DeclaredVariable>& variables) {
  for (const DeclaredVariable& variable : variables) {
    // A variable restored from the status data keeps its saved value.
    if (params_.Find(variable.name)) continue;
    const std::unique_ptr<TCustomParam> initial = DeclaredValue(variable);
    if (!initial) continue;  // unknown type codes declare nothing
    params_.Declare(variable.name, variable.type, ParamScope::Status, initial.get());
  }
}

void TProject::ReadOriginalFolderDisks() {
  // When the original project file exists, its disk list replaces the one just read. If that file
  // is too new, FolderDisks stays empty.
  if (!files_.Exists(kOriginalProjectFileName)) return;
  FolderDisks.Clear();
  const ProjectFile original = ReadProjectFile(files_.ReadFile(kOriginalProjectFileName), kOriginalProjectFileName);
  if (original.version <= kNewestProjectVersion) FolderDisks.Assign(original.FolderDisks);
}

bool TProject::EnsureFile(std::string_view name) {
  if (name.empty()) return false;
  if (files_.Exists(name)) return true;
  const std::int32_t disk = FolderDisks.DiskOf(name);
  // A name that no disk lists (0 or below) cannot be brought in.
  if (disk <= 0) return false;
  // Missing sounds never ask for a disk. The list's entries match with or without their dots.
  const std::size_t dot = name.rfind('.');
  // For example, "bgm/Title.OGG" gives ".ogg.", and "wav.wma.ogg" becomes ".wav.wma.ogg.", which
  // contains it, so no disk is asked for. The trailing dot keeps ".og" from matching ".ogg". A
  // name without a dot gives just ".", which never counts as a sound.
  const std::string extension = cp932::LowerCase(dot == std::string_view::npos ? std::string_view() : name.substr(dot)) + ".";
  std::string sounds = cp932::LowerCase(SoundExtensions) + ".";
  if (sounds.front() != '.') sounds.insert(sounds.begin(), '.');
  if (extension.size() > 1 && sounds.find(extension) != std::string::npos) return false;
  return files_.RequestDisk(disk);
}

bool TProject::ScanForDisk(const std::string& install_id) {
  // The first CD root that holds both files and whose install id matches wins, and its game data
  // is mounted. An unreadable install file only skips that root.
  for (const std::string& root : files_.CdRoots()) {
    const std::optional<std::string> game_data = real_files::Resolve(root, kGameDataName);
    const std::optional<std::string> install = real_files::Resolve(root, kInstallFileName);
    if (!game_data || !install || !real_files::IsFile(*game_data) || !real_files::IsFile(*install)) continue;
    try {
      if (ReadInstallFile(real_files::Load(*install), *install).InstallId != install_id) continue;
    } catch (const KestError&) {
      continue;
    }
    files_.Mount(*game_data);
    return true;
  }
  return false;
}

bool TProject::LocateGameData() {
  // The program folder becomes the base folder only when it holds install.dat and no base folder
  // is set yet.
  const std::optional<std::string> local_install = real_files::FindEntry(startup_.program_folder, kInstallFileName);
  if (local_install && real_files::IsFile(*local_install) && files_.BaseFolder().empty())
    files_.SetBaseFolder(startup_.program_folder);
  if (!files_.Exists(kInstallFileName)) {
    host_.ShowMessage(Message(ScenarioMessage::CaptionInformation), Message(ScenarioMessage::Reinstall),
                      TProjectHost::Icon::Information, TProjectHost::Buttons::Ok);
    return false;
  }
  const InstallFile install = ReadInstallFile(files_.ReadFile(kInstallFileName), kInstallFileName);
  // A game.dat beside the program is mounted whether or not the install is full.
  if (const std::optional<std::string> local_game = real_files::FindEntry(startup_.program_folder, kGameDataName);
      local_game && real_files::IsFile(*local_game))
    files_.Mount(*local_game);
  if (install.FullInstall) return true;
  // OK on the insert prompt rescans. Cancel asks the exit question: OK there gives up, and Cancel
  // returns to scanning.
  for (;;) {
    if (ScanForDisk(install.InstallId)) return true;
    if (host_.ShowMessage(Message(ScenarioMessage::CaptionInformation), Message(ScenarioMessage::InsertDisk),
                          TProjectHost::Icon::Information, TProjectHost::Buttons::OkCancel))
      continue;
    if (host_.ShowMessage(Title, ExitMessage, TProjectHost::Icon::Information, TProjectHost::Buttons::OkCancel))
      return false;
  }
}

void TProject::ReadSaveCaptions() {
  save_captions_.clear();
  // A missing save file leaves the captions empty.
  if (!real_files::IsFile(startup_.save_file)) return;
  TVrFileCollection save = OpenSaveFile(startup_.save_file);
  // Only entries named as game save slots count. Each one starts with a version int, followed by
  // the caption.
  for (const auto& entry : save) {
    const std::string& name = entry->Name();
    const std::optional<std::int32_t> slot = GameSaveSlotOf(name);
    if (!slot) continue;
    try {
      const Bytes content = save.ReadEntry(name);
      ByteReader in(content, startup_.save_file + ":" + cp932::ToUtf8Lenient(name));
      in.I32();  // the save's version
      SetSaveCaption(*slot, in.LString());
    } catch (const KestError&) {
      // A damaged save has no caption; loading it reports the damage.
    }
  }
}

std::string TProject::SaveCaption(std::int32_t slot) const {
  for (const auto& [number, caption] : save_captions_)
    if (number == slot) return caption;
  return {};
}

void TProject::SetSaveCaption(std::int32_t slot, std::string caption) {
  // Setting a known slot replaces its caption in place, so slots keep the order in which they were
  // first set.
  for (auto& [number, text] : save_captions_) {
    if (number == slot) {
      text = std::move(caption);
      return;
    }
  }
  save_captions_.emplace_back(slot, std::move(caption));
}

}  // namespace kest
