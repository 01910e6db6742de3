/*
 * AuditTitle inspects one game folder and fills a TitleAudit. It hashes and checks each archive
 * found in the folder, derives a fingerprint from the entries' names and content CRCs, mounts the
 * folder through the player's file manager and reads the project file. It then loads every page
 * once, counting its commands and passing it to a PageWalker, which records the functions, system
 * variables, font faces and file names that the page's expressions use. The named files are looked
 * up and probed with the player's own decoders, and the font faces are resolved against the system
 * catalogue. Problems() later turns the faults gathered along the way into one line each.
 */
#include "audit/title_audit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

#include "core/progress_line.h"
#include "audit/sha256.h"
#include "core/cp932.h"
#include "core/errors.h"
#include "images/motion.h"
#include "images/zelk.h"
#include "media/ffmpeg_audio.h"
#include "media/movie.h"
#include "media/smf.h"
#include "media/vorbis_decoder.h"
#include "media/wav_reader.h"
#include "params/kest_parser.h"
#include "params/param_types.h"
#include "params/param_var.h"
#include "params/function_table.h"
#include "params/system_vars.h"
#include "platform/font_catalog.h"
#include "render/glyphs/face_resolver.h"
#include "scenario/command_run.h"
#include "scenario/page.h"
#include "scenario/project_file.h"
#include "vfs/archive.h"
#include "vfs/archive_directory.h"
#include "vfs/deflate.h"
#include "vfs/file_manager.h"
#include "vfs/game_mount.h"

namespace kest::audit {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kProjectFile = "kest.kpb";
constexpr std::size_t kFontNameProperty = 15;  // PR_FONTNAME

// Names taken from the title are CP932, while every string stored in the audit is UTF-8.
std::string Utf8(std::string_view cp932_text) { return cp932::ToUtf8Lenient(cp932_text); }

// Only A-Z change; names and extensions are compared in this form, so case does not matter.
std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// The kind of file a name stands for, by its extension; "" for a string that names no file.
std::string KindOf(std::string_view name) {
  // The extension is the text from the last dot, and one longer than six bytes, dot included, is
  // not taken as an extension: "a. long remark" gives "".
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || name.size() - dot > 6) return {};
  static const std::map<std::string, std::string, std::less<>> kKinds = {
      {".zel", "picture"}, {".png", "picture"}, {".bmp", "picture"}, {".dib", "picture"},  {".jpg", "picture"},
      {".jpeg", "picture"}, {".gif", "picture"}, {".tga", "picture"}, {".ico", "picture"}, {".cur", "picture"},
      {".ani", "picture"},  {".kmt", "motion"},  {".ogg", "sound"},   {".wav", "sound"},   {".mid", "sound"},
      {".midi", "sound"},   {".rmi", "sound"},   {".wma", "sound"},   {".mp3", "sound"},   {".sgt", "sound"},
      {".wmv", "movie"},    {".asf", "movie"},   {".mpg", "movie"},   {".mpeg", "movie"},  {".avi", "movie"},
      {".ksb", "page"},     {".txt", "text"},    {".csv", "text"},    {".tsv", "text"},
  };
  // The lookup uses the lower-cased extension, so "BG.PNG" is a picture.
  const auto found = kKinds.find(LowerAscii(name.substr(dot)));
  return found == kKinds.end() ? std::string() : found->second;
}

// What the pages use, gathered command by command.
class PageWalker {
 public:
  explicit PageWalker(TitleAudit& audit) : audit_(audit) {}

  // Visits every present field of every command: its expression, list items and properties as
  // parsed expressions, and its text as a possible file name. Results build up across calls,
  // tagged with the page name given here, so one walker gathers the usage of all pages.
  void Walk(const TPage& page, const std::string& page_name) {
    page_ = page_name;
    for (const auto& command : page.Commands) {
      for (const CommandField& field : command->Fields) {
        if (!field.present) continue;
        if (field.expression) WalkExpression(*field.expression, false);
        for (const auto& item : field.list)
          if (item) WalkExpression(*item, false);
        for (std::size_t id = 0; id < field.properties.size(); ++id)
          if (field.properties[id]) WalkExpression(*field.properties[id], id == kFontNameProperty);
        if (!field.text.empty()) NameUsed(field.text);
      }
    }
  }

  // AuditTitle reads these two fields after all pages are walked; the map's sorted keys set the
  // order of the report's file list.
  std::map<std::string, std::vector<std::string>, std::less<>> files;  // CP932 name -> pages (UTF-8)
  std::set<std::string> fonts;                                          // CP932

 private:
  // Counts each function call by its name in kFunctions, skipping any index outside the table. An
  // operand that is a variable whose name starts with '@' counts as a system variable. Any other
  // string operand is offered as a file name, and also as a face when font_name is set.
  void WalkExpression(const TKestParser& parser, bool font_name) {
    for (std::size_t i = 0; i < parser.Count(); ++i) {
      const TOpeData& op = parser[i];
      if (op.op_code == ocFunc && op.func_index < kFunctions.size())
        ++audit_.functions[std::string(kFunctions[op.func_index].name)];
      for (const auto& operand : op.operands) {
        if (const auto* variable = dynamic_cast<const TParamVar*>(operand.get())) {
          const std::string& name = variable->RefName();
          if (!name.empty() && name.front() == '@') ++audit_.system_variables[Utf8(name)];
        } else if (operand && operand->ParamType() == PT_STR) {
          const std::string text = operand->AsStr();
          if (font_name && !text.empty()) fonts.insert(text);
          NameUsed(text);
        }
      }
    }
  }

  // A string that names a file: a page call's "page.ksb:label" names the page.
  void NameUsed(std::string text) {
    // "start.ksb:intro" is cut to "start.ksb": colon + 4 keeps ".ksb" and drops the label.
    if (const std::size_t colon = text.find(".ksb:"); colon != std::string::npos) text.resize(colon + 4);
    // Strings longer than 260 bytes, or whose extension is not in KindOf's table, are dropped, so
    // ordinary message text is not taken for a file.
    if (text.empty() || text.size() > 260 || KindOf(text).empty()) return;
    std::vector<std::string>& pages = files[text];
    // Each page is listed once per file, in the order the pages were walked.
    if (std::find(pages.begin(), pages.end(), page_) == pages.end()) pages.push_back(page_);
  }

  TitleAudit& audit_;
  std::string page_;
};

// Records every fault in the archive's own entry instead of throwing. For each entry that reads
// and unpacks, named_crcs gets its lower-cased name and the CRC of its unpacked content, which
// later feed the fingerprint and the page list.
void AuditArchive(const fs::path& path, TitleAudit& audit, std::vector<std::pair<std::string, std::uint32_t>>& named_crcs,
                  ProgressLine* progress) {
  ArchiveAudit archive{.file = path.filename().string()};
  std::error_code size_error;
  // With an error_code, file_size sets size_error and returns the all-ones value of uintmax_t
  // instead of throwing; the hashing below then reports why the file could not be read.
  archive.size = fs::file_size(path, size_error);
  try {
    archive.sha256 = HexOf(Sha256OfFile(path.string(), [&](std::uint64_t bytes) {
      if (progress) progress->AddBytes(bytes);
    }));
    TVrFileCollection collection;
    collection.LoadFromFile(path.string());
    archive.version = collection.Version();
    for (const auto& entry : collection) {
      // The end entry is neither counted nor checked.
      if (entry->Name() == kEndEntryName) continue;
      ++archive.entries;
      try {
        const Bytes stored = collection.ReadStoredBytes(*entry);
        const Bytes content = collection.Unpack(*entry, stored);
        // The recorded checksum covers either the unpacked content or the stored bytes, as the
        // entry's flag says. It is compared only for versions from 101 on.
        const std::uint32_t computed = Crc32(entry->ChecksumOfUncompressed ? content : stored);
        if (archive.version >= 101 && computed != entry->Checksum) {
          char text[64];
          std::snprintf(text, sizeof text, "CRC %08X recorded, %08X computed", entry->Checksum, computed);
          archive.faults.push_back(Utf8(entry->Name()) + ": damaged: " + text);
        }
        // The fingerprint always uses the CRC of the unpacked content, whatever the flag, so it
        // follows what the title contains and not how that content is stored.
        named_crcs.emplace_back(LowerAscii(entry->Name()), Crc32(content));
      } catch (const KestError& error) {
        archive.faults.push_back(Utf8(entry->Name()) + ": damaged: " + Utf8(error.what()));
      }
      if (progress) progress->AddItem();
    }
  } catch (const KestError& error) {
    archive.faults.push_back("the archive cannot be read: " + Utf8(error.what()));
  }
  audit.archives.push_back(std::move(archive));
}

// Sorting by name, then by CRC, makes the result independent of archive order and entry order.
// Each pair is hashed as name, tab, eight lower-case hex digits and newline, for example
// "bg.zel\t0000beef\n".
std::string Fingerprint(std::vector<std::pair<std::string, std::uint32_t>> named_crcs) {
  std::sort(named_crcs.begin(), named_crcs.end());
  Sha256 hash;
  for (const auto& [name, crc] : named_crcs) {
    char text[16];
    std::snprintf(text, sizeof text, "\t%08x\n", crc);
    hash.Add(ByteSpan(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
    hash.Add(ByteSpan(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)));
  }
  return HexOf(hash.Finish());
}

// The player's decoder on a found media file: the format it saw, or why it refused the file.
void Probe(TVrFileManager& files, FileAudit& file, const std::string& cp932_name, std::int32_t image_seed) {
  // Lower-cased, so ".OGG" and ".ogg" choose the same decoder.
  const std::string extension = LowerAscii(fs::path(cp932_name).extension().string());
  try {
    char text[96];
    // Only the kinds handled below are probed. Pages, text files and ".sgt" sounds are not opened,
    // and their format stays empty.
    if (file.kind == "picture") {
      // The reader the player draws with, up to the first frame, unscrambled with the title's code.
      TZelkFrameList frames(image_seed);
      frames.LoadFromBytes(files.ReadFile(cp932_name), cp932_name, {.first_frame_only = true});
      if (frames.frames.empty()) throw KestError("no picture in it");
      // c_str() + 1 skips the dot, so a ".png" of 640 by 480 reads "png picture, 640 x 480".
      std::snprintf(text, sizeof text, "%s picture, %d x %d", extension.c_str() + 1,
                    static_cast<int>(frames.frames.front()->picture.Width()),
                    static_cast<int>(frames.frames.front()->picture.Height()));
      file.format = text;
    } else if (file.kind == "motion") {
      const MotionFile motion = ReadMotionFile(files.ReadFile(cp932_name), cp932_name);
      std::snprintf(text, sizeof text, "motion, version %d, %zu tracks", static_cast<int>(motion.header.version),
                    motion.tracks.size());
      file.format = text;
    } else if (extension == ".mid" || extension == ".midi" || extension == ".rmi") {
      const media::SmfSong song = media::ReadSmf(files.ReadFile(cp932_name), cp932_name);
      std::snprintf(text, sizeof text, "MIDI format %d, %d tracks, %lld ms", song.format, song.tracks,
                    static_cast<long long>(song.length_us / 1000));
      file.format = text;
    } else if (file.kind == "sound" && extension != ".sgt") {
      // ".ogg" goes to the Vorbis decoder and ".wav" to the WAV reader; every other sound
      // extension, such as ".mp3" or ".wma", goes to FFmpeg.
      std::unique_ptr<media::TDecoder> decoder =
          extension == ".ogg"   ? media::OpenVorbis(files.OpenRange(cp932_name))
          : extension == ".wav" ? media::OpenWav(files.OpenRange(cp932_name))
                                : media::OpenFfmpegAudio(files.OpenRange(cp932_name));
      if (!decoder) throw KestError("the decoder refused it");
      const media::PcmFormat format = decoder->Format();
      std::snprintf(text, sizeof text, "%s, %d Hz, %d channel%s", extension.c_str() + 1, format.rate, format.channels,
                    format.channels == 1 ? "" : "s");
      file.format = text;
    } else if (file.kind == "movie") {
      // Opening decodes the first picture; a movie the player cannot show is refused here.
      const std::shared_ptr<media::TMovie> movie = media::TMovie::Open(files.OpenRange(cp932_name));
      std::snprintf(text, sizeof text, "movie, %d x %d, %lld ms%s", movie->Width(), movie->Height(),
                    static_cast<long long>(movie->LengthMs()), movie->HasSound() ? ", with sound" : "");
      file.format = text;
    }
  } catch (const std::exception& error) {
    file.decodes = false;
    file.decode_fault = Utf8(error.what());
  }
}

}  // namespace

// Problems are built afresh from the fields at each call, in this order: archive faults, the
// project file, pages that failed, unsupported commands, unknown system variables, then missing or
// unplayable files.
std::vector<std::string> TitleAudit::Problems() const {
  std::vector<std::string> problems;
  for (const ArchiveAudit& archive : archives)
    for (const std::string& fault : archive.faults) problems.push_back(archive.file + ": " + fault);
  if (!project_loaded) problems.push_back(std::string(kProjectFile) + ": " + project_fault);
  for (const PageAudit& page : pages)
    if (!page.loaded) problems.push_back(page.name + ": " + page.fault);
  for (const std::string& command : unsupported_commands)
    problems.push_back("command " + command + ": not supported by this player yet");
  for (const std::string& variable : unknown_system_variables)
    problems.push_back("system variable " + variable + ": unknown to this player");
  for (const FileAudit& file : files) {
    if (!file.found) {
      problems.push_back(file.name + ": missing" +
                         (file.disk > 0 ? " (expected on disk " + std::to_string(file.disk) + ")" : std::string()));
    } else if (!file.decodes) {
      problems.push_back(file.name + ": " + file.decode_fault);
    }
  }
  return problems;
}

TitleAudit AuditTitle(const std::string& game_folder, ProgressLine* progress) {
  TitleAudit audit{.folder = game_folder};
  // The title's archives: every ".dat" in the folder but the player's own "save.dat".
  std::vector<fs::path> archive_files;
  std::error_code error;
  // With an error_code, a folder that cannot be listed gives an empty loop with error set instead
  // of an exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(game_folder, error)) {
    const std::string name = LowerAscii(entry.path().filename().string());
    if (entry.is_regular_file(error) && name.ends_with(".dat") && name != "save.dat")
      archive_files.push_back(entry.path());
  }
  if (error) throw KestError(cp932::FromUtf8Lenient(game_folder + ": cannot be read (" + error.message() + ")"));
  // The paths are sorted so that archives are audited and reported in the same order on every run.
  std::sort(archive_files.begin(), archive_files.end());
  std::vector<std::pair<std::string, std::uint32_t>> named_crcs;
  for (const fs::path& path : archive_files) AuditArchive(path, audit, named_crcs, progress);
  audit.fingerprint = Fingerprint(named_crcs);

  auto manager = std::make_unique<TVrFileManager>(FileManagerOptions{.scan_optical_mounts = false});
  const std::string folders[] = {game_folder};
  try {
    // If mounting throws, a new manager over the bare folder replaces the half-mounted one, so
    // pages and files can still be found as loose files.
    MountGameData(*manager, {.program_folder = game_folder, .game_folders = folders});
  } catch (const KestError&) {
    // The archive's own line says what is wrong with it; the loose files are still audited.
    manager = std::make_unique<TVrFileManager>(FileManagerOptions{.scan_optical_mounts = false});
    manager->SetBaseFolder(fs::path(game_folder).string() + "/");
  }
  TVrFileManager& files = *manager;

  // If reading fails, project keeps its default value, and ImageSeed and FolderDisks below come
  // from that default.
  ProjectFile project;
  try {
    project = ReadProjectFile(files.ReadFile(kProjectFile), std::string(kProjectFile));
    audit.project_loaded = true;
    audit.project_version = project.version;
    audit.title = Utf8(project.Title);
  } catch (const KestError& failure) {
    audit.project_fault = Utf8(failure.what());
  }

  // The pages: every ".ksb" in the archives and in the folder, once each (case ignored).
  std::map<std::string, std::string> page_names;  // lower case -> CP932 name
  // Archive names arrive lower-cased, so for these entries the key and the stored name are the
  // same.
  for (const auto& [name, crc] : named_crcs)
    if (name.ends_with(".ksb")) page_names.emplace(name, name);
  // Assignment replaces the lower-cased name from named_crcs with the entry's own spelling, which
  // is the name LoadPage is given.
  for (int index = 1; index < files.ArchiveCount(); ++index)
    for (const auto& entry : files.Archive(index))
      if (LowerAscii(entry->Name()).ends_with(".ksb")) page_names[LowerAscii(entry->Name())] = entry->Name();
  // Loose files get paths relative to the folder, with backslashes, in CP932, as archive names
  // are. emplace leaves a name already found in an archive alone. An error ends the walk.
  for (auto it = fs::recursive_directory_iterator(game_folder, error); !error && it != fs::end(it); it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    std::string relative = fs::relative(it->path(), game_folder, error).string();
    std::replace(relative.begin(), relative.end(), '/', '\\');
    const std::string cp932_name = cp932::FromUtf8Lenient(relative);
    if (LowerAscii(cp932_name).ends_with(".ksb")) page_names.emplace(LowerAscii(cp932_name), cp932_name);
  }

  PageWalker walker(audit);
  // page_names is keyed in lower case, so pages are audited and reported in that order, and a page
  // in both an archive and the folder is loaded once.
  for (const auto& [lower, name] : page_names) {
    PageAudit page_audit{.name = Utf8(name)};
    try {
      TPage page;
      page.LoadPage(files, name);
      page_audit.loaded = true;
      page_audit.version = page.Version;
      for (const auto& command : page.Commands) {
        const std::string command_name(command->Spec().name);
        ++page_audit.commands[command_name];
        ++audit.commands[command_name];
        // A command the player has not built is added once, the first time any page uses it.
        if (!IsCommandBuilt(command->CommandType()) &&
            std::find(audit.unsupported_commands.begin(), audit.unsupported_commands.end(), command_name) ==
                audit.unsupported_commands.end())
          audit.unsupported_commands.push_back(command_name);
      }
      walker.Walk(page, page_audit.name);
    } catch (const std::exception& failure) {
      page_audit.fault = Utf8(failure.what());
    }
    if (progress) progress->AddItem();
    audit.pages.push_back(std::move(page_audit));
  }

  // The counted names are UTF-8, so each is converted back to CP932 and compared with SameText
  // against the player's table.
  for (const auto& [name, count] : audit.system_variables) {
    const std::string cp932_name = cp932::FromUtf8Lenient(name);
    const bool known = std::any_of(kSystemVariables.begin(), kSystemVariables.end(),
                                   [&](const auto& info) { return cp932::SameText(info.name, cp932_name); });
    if (!known) audit.unknown_system_variables.push_back(name);
  }

  // walker.files is sorted by CP932 name, so the report lists files in that order with the UTF-8
  // names of the pages that mention them.
  for (const auto& [cp932_name, pages] : walker.files) {
    FileAudit file{.name = Utf8(cp932_name), .kind = KindOf(cp932_name), .named_by = pages};
    file.found = files.Exists(cp932_name);
    if (file.found) {
      file.where = "game folder";
      // "game.dat" is reported when any archive after index 0 holds the name; otherwise the file
      // was found in the folder.
      for (int index = 1; index < files.ArchiveCount(); ++index)
        if (files.Archive(index).Find(cp932_name)) file.where = "game.dat";
      Probe(files, file, cp932_name, project.ImageSeed);
    } else {
      // For a missing file, the project's folder-to-disk rules give the disk where it is expected.
      // A later matching rule overrides an earlier one.
      const std::string folder = LowerAscii(TVrFileManager::ParentFolder(cp932_name));
      for (const FolderDisk& placed : project.FolderDisks) {
        std::string prefix = LowerAscii(placed.folder);
        // The added backslash keeps a rule for "movie" from matching a file in "movie2\".
        if (!prefix.empty() && prefix.back() != '\\') prefix += '\\';
        if (!prefix.empty() && folder.starts_with(prefix)) file.disk = placed.disk;
      }
    }
    audit.files.push_back(std::move(file));
  }

  // Each face the pages use gets the family the player's resolver would pick, or "" when none
  // resolves.
  const std::unique_ptr<FontCatalog> catalog = MakeSystemFontCatalog();
  for (const std::string& face : walker.fonts) {
    const std::optional<ResolvedFace> resolved = ResolveFace(*catalog, face);
    audit.fonts.push_back({Utf8(face), resolved ? resolved->family : std::string()});
  }
  return audit;
}

}  // namespace kest::audit
