/*
 * Renders a TitleAudit in two forms: WriteAuditText writes sections of indented lines for a person
 * to read, and WriteAuditJson writes one JSON object holding the same data. Both take the audit's
 * fields in a fixed order and end with the list from TitleAudit::Problems, which is computed again
 * at each call. The JSON side nests through two helpers. JsonArray brackets a sequence and hands
 * each item to a writer the caller supplies, and JsonCounts writes a name-to-count map as an
 * object. Every string goes through Quoted, so it reaches the output as a JSON string literal.
 */
#include "audit/audit_report.h"

#include <map>

#include "core/json_text.h"

namespace kest::audit {

namespace {

// Every string in the JSON output goes through here, so quoting and escaping are handled in
// JsonUtf8String alone.
std::string Quoted(const std::string& utf8) { return JsonUtf8String(utf8); }

// Writes items as a JSON array with ", " between them. `write` must emit exactly one JSON value
// for the item it gets, and may call JsonArray again to nest. An empty sequence gives "[]".
template <typename Items, typename Write>
void JsonArray(std::ostream& out, const Items& items, Write write) {
  out << '[';
  bool first = true;
  for (const auto& item : items) {
    // The separator goes before every item but the first, so no comma follows the last one.
    out << (first ? "" : ", ");
    first = false;
    write(item);
  }
  out << ']';
}

// Writes the map as a JSON object in key order, which std::map keeps sorted by name, for example
// {"Show": 3, "Wait": 1}. An empty map gives "{}".
void JsonCounts(std::ostream& out, const std::map<std::string, std::int32_t>& counts) {
  out << '{';
  bool first = true;
  for (const auto& [name, count] : counts) {
    out << (first ? "" : ", ") << Quoted(name) << ": " << count;
    first = false;
  }
  out << '}';
}

// Writes one line per table: the heading, the number of distinct names, then each name with its
// count, unquoted and sorted, as in "Commands (2): Show x3 Wait x1".
void TextCounts(std::ostream& out, const char* heading, const std::map<std::string, std::int32_t>& counts) {
  out << heading << " (" << counts.size() << "):";
  for (const auto& [name, count] : counts) out << ' ' << name << " x" << count;
  out << '\n';
}

}  // namespace

// Sections follow in this order: archives, project, pages, usage counts, named files, fonts,
// problems. Damage, missing files and files that cannot be played are marked inside their section
// with an upper-case word, so they stand out while reading.
void WriteAuditText(const TitleAudit& audit, std::ostream& out) {
  // A title whose project file could not be read has an empty title, shown as "(unknown)".
  out << "Title: " << (audit.title.empty() ? "(unknown)" : audit.title) << " in " << audit.folder << '\n';
  out << "Fingerprint: " << audit.fingerprint << "\n\nArchives:\n";
  if (audit.archives.empty()) out << "  none\n";
  for (const ArchiveAudit& archive : audit.archives) {
    out << "  " << archive.file << ": " << archive.size << " bytes, version " << archive.version << ", "
        << archive.entries << " entries, SHA-256 " << archive.sha256 << '\n';
    for (const std::string& fault : archive.faults) out << "    DAMAGED " << fault << '\n';
  }
  out << "\nProject: ";
  if (audit.project_loaded) {
    out << "version " << audit.project_version << '\n';
  } else {
    out << "DAMAGED " << audit.project_fault << '\n';
  }
  out << "\nPages (" << audit.pages.size() << "):\n";
  for (const PageAudit& page : audit.pages) {
    // For a page that failed to load only its name and fault are printed, with no version or
    // count.
    if (!page.loaded) {
      out << "  " << page.name << ": DAMAGED " << page.fault << '\n';
      continue;
    }
    // The page's total is the sum of its per-name counts: {Show: 3, Wait: 1} prints "4 commands".
    std::int32_t commands = 0;
    for (const auto& [name, count] : page.commands) commands += count;
    out << "  " << page.name << ": version " << page.version << ", " << commands << " commands\n";
  }
  out << '\n';
  TextCounts(out, "Commands", audit.commands);
  TextCounts(out, "Functions", audit.functions);
  TextCounts(out, "System variables", audit.system_variables);
  for (const std::string& command : audit.unsupported_commands) out << "  UNSUPPORTED command " << command << '\n';
  for (const std::string& variable : audit.unknown_system_variables)
    out << "  UNKNOWN system variable " << variable << '\n';
  out << "\nFiles the pages name (" << audit.files.size() << "):\n";
  for (const FileAudit& file : audit.files) {
    out << "  " << file.name << " (" << file.kind << "): ";
    if (!file.found) {
      out << "MISSING";
      // disk is printed only when it is positive, which is when a project rule placed the file's
      // folder on a disk.
      if (file.disk > 0) out << " (expected on disk " << file.disk << ')';
    } else {
      out << "in " << file.where;
      if (!file.format.empty()) out << ", " << file.format;
      // A file can be found and still fail its decoder probe; the decoder's reason is then
      // appended.
      if (!file.decodes) out << ", CANNOT PLAY: " << file.decode_fault;
    }
    out << '\n';
  }
  out << "\nFonts (" << audit.fonts.size() << "):\n";
  for (const FontAudit& font : audit.fonts)
    out << "  " << font.face << " -> " << (font.family.empty() ? "(no free face installed)" : font.family) << '\n';
  // Problems() repeats, one line each, what the sections above already marked, so a reader can see
  // everything wrong in one place.
  const std::vector<std::string> problems = audit.Problems();
  out << '\n';
  if (problems.empty()) {
    out << "Everything is present and supported.\n";
  } else {
    // The count takes a plural: 1 prints "1 problem:" and 3 prints "3 problems:".
    out << problems.size() << " problem" << (problems.size() == 1 ? "" : "s") << ":\n";
    for (const std::string& problem : problems) out << "  " << problem << '\n';
  }
}

// Keys follow the text report's order. Every key is written whether it applies or not: a page that
// failed to load still has "version" and "commands", and a loaded project has its "fault" string.
// Numbers are written raw and booleans as true or false.
void WriteAuditJson(const TitleAudit& audit, std::ostream& out) {
  out << "{\"folder\": " << Quoted(audit.folder) << ", \"title\": " << Quoted(audit.title)
      << ", \"fingerprint\": " << Quoted(audit.fingerprint) << ",\n \"archives\": ";
  // Each lambda writes straight into the same stream it captures, so the nested object comes out
  // in one pass without building strings.
  JsonArray(out, audit.archives, [&](const ArchiveAudit& archive) {
    out << "{\"file\": " << Quoted(archive.file) << ", \"size\": " << archive.size
        << ", \"sha256\": " << Quoted(archive.sha256) << ", \"version\": " << archive.version
        << ", \"entries\": " << archive.entries << ", \"faults\": ";
    JsonArray(out, archive.faults, [&](const std::string& fault) { out << Quoted(fault); });
    out << '}';
  });
  out << ",\n \"project\": {\"loaded\": " << (audit.project_loaded ? "true" : "false")
      << ", \"version\": " << audit.project_version << ", \"fault\": " << Quoted(audit.project_fault) << "},\n \"pages\": ";
  JsonArray(out, audit.pages, [&](const PageAudit& page) {
    out << "{\"name\": " << Quoted(page.name) << ", \"loaded\": " << (page.loaded ? "true" : "false")
        << ", \"version\": " << page.version << ", \"fault\": " << Quoted(page.fault) << ", \"commands\": ";
    JsonCounts(out, page.commands);
    out << '}';
  });
  out << ",\n \"commands\": ";
  JsonCounts(out, audit.commands);
  out << ",\n \"unsupported_commands\": ";
  JsonArray(out, audit.unsupported_commands, [&](const std::string& name) { out << Quoted(name); });
  out << ",\n \"functions\": ";
  JsonCounts(out, audit.functions);
  out << ",\n \"system_variables\": ";
  JsonCounts(out, audit.system_variables);
  out << ",\n \"unknown_system_variables\": ";
  JsonArray(out, audit.unknown_system_variables, [&](const std::string& name) { out << Quoted(name); });
  out << ",\n \"files\": ";
  JsonArray(out, audit.files, [&](const FileAudit& file) {
    out << "{\"name\": " << Quoted(file.name) << ", \"kind\": " << Quoted(file.kind) << ", \"named_by\": ";
    JsonArray(out, file.named_by, [&](const std::string& page) { out << Quoted(page); });
    out << ", \"found\": " << (file.found ? "true" : "false") << ", \"where\": " << Quoted(file.where)
        << ", \"disk\": " << file.disk << ", \"format\": " << Quoted(file.format)
        << ", \"decodes\": " << (file.decodes ? "true" : "false") << ", \"fault\": " << Quoted(file.decode_fault) << '}';
  });
  out << ",\n \"fonts\": ";
  JsonArray(out, audit.fonts, [&](const FontAudit& font) {
    out << "{\"face\": " << Quoted(font.face) << ", \"family\": " << Quoted(font.family) << '}';
  });
  out << ",\n \"problems\": ";
  // Problems() is called here as well, so the JSON carries the same problem lines as the text
  // report for the same audit.
  JsonArray(out, audit.Problems(), [&](const std::string& problem) { out << Quoted(problem); });
  out << "}\n";
}

}  // namespace kest::audit
