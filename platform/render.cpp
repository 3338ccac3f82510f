/*
 * Gives a mesh renderer its own copy of a material on demand and picks its drawn colour.
 */
#include "platform/render.h"

namespace pf {

MaterialPtr MeshRenderer::material() {
  // Two nulls would compare equal, so the null test is what creates a default material.
  if (!sharedMaterial || own_.lock() != sharedMaterial) {
    sharedMaterial = std::make_shared<Material>(sharedMaterial ? *sharedMaterial : Material{});
    sharedMaterial->name += " (Instance)";
    own_ = sharedMaterial;
  }
  return sharedMaterial;
}

void MeshRenderer::setMaterial(MaterialPtr m) {
  sharedMaterial = std::move(m);
  own_ = sharedMaterial;
}

Color MeshRenderer::drawColor() const {
  // When both overrides are set, _Color wins.
  for (const char* name : {"_Color", "_MainColor"}) {
    auto it = colorOverrides.find(name);
    if (it != colorOverrides.end()) return it->second;
  }
  return sharedMaterial ? sharedMaterial->color : Color::white();
}

}  // namespace pf
