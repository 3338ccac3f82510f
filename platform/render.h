// What a front-end draws: materials, mesh and sprite renderers, text meshes. Data only.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/component.h"
#include "platform/math.h"

namespace pf {

struct Material {
  std::string name;
  Color color = Color::white();  // the main colour
};
using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr makeMaterial(std::string name, Color c) {
  return std::make_shared<Material>(Material{std::move(name), c});
}

class MeshRenderer : public Component {
 public:
  std::string mesh = "cube";  // cube, quad, cylinder, sphere: a front-end's choice of shape
  MaterialPtr sharedMaterial;

  // The renderer's own material: a copy of the shared one made on first access.
  MaterialPtr material();
  // Gives the renderer this material object as its own (no copy; shared with the giver).
  void setMaterial(MaterialPtr m);

  // Per-renderer colour overrides by property name; the material is left alone.
  std::map<std::string, Color> colorOverrides;
  void setColorOverride(const std::string& property, Color c) { colorOverrides[property] = c; }
  // The colour a front-end draws: the "_Color" override, else the material's.
  Color drawColor() const;

 private:
  // The material this renderer made or was given as its own; a new sharedMaterial set by the
  // scene data is someone else's again, so the next access copies it.
  std::weak_ptr<Material> own_;
};

class SpriteRenderer : public Component {
 public:
  std::string sprite;
  Color color = Color::white();
  int order = 0;
};

class TextMesh : public Component {
 public:
  std::string text;
  Color color = Color::white();
  float size = 1;
};

}  // namespace pf
