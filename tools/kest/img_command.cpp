// kest img: lists a layered image (info), turns its frames into PNG pictures (to-png), and
// writes PNG pictures as a layered image (from-png).

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <span>
#include <string>

#include "core/progress_line.h"
#include "arguments.h"
#include "command.h"
#include "core/errors.h"
#include "image_tool.h"
#include "output_files.h"

namespace kest::tool {
namespace {

constexpr std::string_view kUsage =
    "kest img info FILE [--json] | kest img to-png FILE -o DIR [--id CODE] | "
    "kest img from-png A.png [B.png ...] -o OUT.zel [--kind 0|1|2] [--quality Q] [--id CODE]";

// Each failure names its reason first, then shows the full usage for every action, exiting with 2.
int Usage(const std::string& why) {
  std::cerr << "kest img: " << why << "\nusage: " << kUsage << "\n";
  return 2;
}

// An unopenable file becomes a KestError, which main turns into one line and exit code 1.
Bytes ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw KestError(path + ": the file cannot be opened");
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// These defaults apply whenever an option is absent: id 0, kind 0, quality 70.
struct Options {
  std::vector<std::string> files;
  std::string output;
  bool json = false;
  std::int32_t id = 0;
  std::int32_t kind = 0;
  std::int32_t quality = 70;
};

// Parses the options after the action; the message of the first bad one, or empty.
std::string Parse(std::span<const std::string> arguments, Options& options, bool allow_json, bool allow_write) {
  // allow_json is set only for info, and it also turns off -o and --id; allow_write is set only
  // for from-png, enabling --kind and --quality. An option not allowed for the action falls
  // through to "unknown option".
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // value() moves i past the value only when one exists and gives null at the end, so a trailing
    // "-o" reports its own message instead of being read as a file.
    auto value = [&]() -> const std::string* { return i + 1 < arguments.size() ? &arguments[++i] : nullptr; };
    if (a == "--json" && allow_json) {
      options.json = true;
    } else if (a == "-o" && !allow_json) {
      const std::string* v = value();
      if (!v) return "-o needs a path";
      options.output = *v;
    } else if (a == "--id" && !allow_json) {
      const std::string* v = value();
      const auto n = v ? WholeNumber(*v) : std::nullopt;
      if (!n) return "--id needs a 32-bit number";
      options.id = *n;
    } else if ((a == "--kind" || a == "--quality") && allow_write) {
      const std::string* v = value();
      const auto n = v ? WholeNumber(*v) : std::nullopt;
      if (a == "--kind") {
        // Example: "--kind 3" or "--kind x" both give this message; the range check here is what
        // makes the cast to ZelkCompression in RunImg stay within 0 to 2.
        if (!n || *n < 0 || *n > 2) return "--kind is 0, 1 or 2";
        options.kind = *n;
      } else {
        if (!n || *n < 1 || *n > 100) return "--quality is 1 to 100";
        options.quality = *n;
      }
    } else if (!a.empty() && a[0] == '-') {
      return "unknown option " + a;
    } else {
      // Files are kept in command-line order, which is the frame order from-png writes.
      options.files.push_back(a);
    }
  }
  return {};
}

int RunImg(std::span<const std::string> arguments) {
  if (arguments.empty()) return Usage("no action");
  const std::string& action = arguments[0];
  Options options;
  if (action == "info") {
    // subspan(1) drops the action word, so Parse sees only the action's own arguments.
    if (const std::string why = Parse(arguments.subspan(1), options, true, false); !why.empty()) return Usage(why);
    if (options.files.size() != 1) return Usage("info takes one file");
    std::cout << DescribeLayeredImage(ReadWhole(options.files[0]), options.files[0], options.json);
    return 0;
  }
  if (action == "to-png") {
    if (const std::string why = Parse(arguments.subspan(1), options, false, false); !why.empty()) return Usage(why);
    if (options.files.size() != 1 || options.output.empty()) return Usage("to-png takes one file and -o DIR");
    const std::vector<RgbaPicture> frames = FramesAsRgba(ReadWhole(options.files[0]), options.files[0], options.id);
    std::filesystem::create_directories(options.output);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      char name[32];
      // Frames are numbered from 1 in three digits ("frame001.png"); past 999 the number simply
      // widens, still well within 32 bytes.
      std::snprintf(name, sizeof name, "frame%03zu.png", i + 1);
      WriteNewFile((std::filesystem::path(options.output) / name).string(), EncodeRgbaPng(frames[i]));
    }
    std::cout << frames.size() << " frames written to " << options.output << "\n";
    return 0;
  }
  if (action == "from-png") {
    if (const std::string why = Parse(arguments.subspan(1), options, false, true); !why.empty()) return Usage(why);
    if (options.files.empty() || options.output.empty()) return Usage("from-png takes PNG files and -o OUT.zel");
    std::vector<RgbaPicture> pictures;
    // The target is 0 because the PNG sizes are not known until each file is read; progress only
    // counts as it goes.
    ProgressLine progress(stderr, "img", 0);
    for (const std::string& file : options.files) {
      const Bytes png = ReadWhole(file);
      // Every PNG is decoded and held in memory before anything is encoded, so a bad file stops
      // the command before the output is written.
      pictures.push_back(DecodeRgbaPng(png, file));
      progress.AddBytes(png.size());
      progress.AddItem();
    }
    progress.Finish();
    const Bytes zel = LayeredImageFromRgba(
        pictures, {static_cast<ZelkCompression>(options.kind), options.quality, options.id});
    // On success from-png prints nothing beyond the progress line.
    WriteNewFile(options.output, zel);
    return 0;
  }
  // Reached for any first argument other than the three actions.
  return Usage("unknown action " + action);
}

}  // namespace

extern const Command kImgCommand{
    "img",
    "list a layered image (info), write its frames as PNG pictures (to-png), or write PNG "
    "pictures as a layered image (from-png)",
    kUsage,
    RunImg,
};

}  // namespace kest::tool
