// A scene object's tag. Its text is interned once, so two tags compare as one number; the
// frame's paths compare with tag constants made once (`static const Tag kWall("Wall")`).
// Reads and writes as text.
#pragma once
#include <iosfwd>
#include <string>

namespace pf {

class Tag {
 public:
  Tag();  // "Untagged"
  Tag(const char* text);
  Tag(const std::string& text);
  const std::string& str() const;
  operator const std::string&() const { return str(); }
  bool empty() const { return str().empty(); }

  friend bool operator==(const Tag& a, const Tag& b) { return a.id_ == b.id_; }
  // Against text: a look-up that adds nothing (text no tag has yet equals no tag).
  friend bool operator==(const Tag& a, const char* text) { return a.equals(text); }
  friend bool operator==(const Tag& a, const std::string& text) { return a.equals(text.c_str()); }
  friend std::ostream& operator<<(std::ostream& out, const Tag& t);

 private:
  bool equals(const char* text) const;
  unsigned id_;
};

}  // namespace pf
