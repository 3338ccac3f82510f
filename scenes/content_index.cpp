#include "scenes/content.h"
#include "scenes/pack.h"

#include "progress/save_file.h"

namespace tomeli {

std::optional<std::string_view> contentFile(std::string_view path) {
  for (const ContentFile& f : contentFiles())
    if (f.path == path) return f.text;
  return std::nullopt;
}

namespace {
constexpr size_t kMaxFileBytes = 1 << 20;

// A file of `dir`, or of the compiled-in content when `dir` is empty.
std::optional<std::string> readPackFile(const std::string& dir, const std::string& name, std::vector<std::string>& errors) {
  if (dir.empty()) {
    auto f = contentFile("levels/" + name);
    if (!f) errors.push_back("levels/" + name + ": not in the compiled-in levels");
    return f ? std::optional<std::string>(std::string(*f)) : std::nullopt;
  }
  std::string error;
  auto text = readTextFile(dir + "/" + name, kMaxFileBytes, error);
  if (!text) errors.push_back(error);
  return text;
}
}  // namespace

std::optional<std::string> readTextFile(const std::string& path, size_t maxBytes, std::string& error) {
  // Opened without blocking and read only when it is a regular file: a FIFO or a device
  // given by mistake must not hang the command.
  FileRead f = readFileBounded(path, maxBytes);
  switch (f.status) {
    case ReadStatus::ok: return std::string(f.bytes.begin(), f.bytes.end());
    case ReadStatus::missing: error = path + ": no such file"; break;
    case ReadStatus::tooLarge: error = path + ": larger than " + std::to_string(maxBytes / 1024) + " KiB"; break;
    case ReadStatus::error: error = path + ": cannot read: " + f.why; break;
  }
  return std::nullopt;
}

const LevelDesc& largestLevel(const LevelPack& pack) {
  const LevelDesc* best = &pack.levels.front();
  for (const LevelDesc& l : pack.levels)
    if (l.cols * l.rows > best->cols * best->rows) best = &l;
  return *best;
}

LevelPack loadLevelPack(const std::string& dir) {
  LevelPack pack;
  const std::string shown = dir.empty() ? std::string("levels") : dir;
  auto order = readPackFile(dir, "order.txt", pack.errors);
  if (!order) return pack;
  LevelOrder o = parseLevelOrder(*order, shown + "/order.txt");
  for (auto& e : o.errors) pack.errors.push_back(e.text());
  size_t nextChapter = 0;
  for (size_t i = 0; i < o.files.size(); ++i) {
    const std::string& name = o.files[i];
    // A chapter opens at the first of its levels that loads.
    for (; nextChapter < o.chapters.size() && o.chapters[nextChapter].first <= i; ++nextChapter)
      pack.chapters.push_back({o.chapters[nextChapter].title, pack.levels.size()});
    auto text = readPackFile(dir, name, pack.errors);
    if (!text) continue;
    ParseResult r = parseLevel(*text, shown + "/" + name);
    for (auto& e : r.errors) pack.errors.push_back(e.text());
    if (r.level) pack.levels.push_back(std::move(*r.level));
  }
  if (pack.levels.empty() && pack.errors.empty()) pack.errors.push_back(shown + "/order.txt: no levels");
  return pack;
}

}  // namespace tomeli
