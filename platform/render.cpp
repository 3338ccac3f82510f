#include "platform/render.h"

namespace pf {

MaterialPtr MeshRenderer::material() {
  if (!ownsMaterial_) {
    sharedMaterial = std::make_shared<Material>(sharedMaterial ? *sharedMaterial : Material{});
    sharedMaterial->name += " (Instance)";
    ownsMaterial_ = true;
  }
  return sharedMaterial;
}

void MeshRenderer::setMaterial(MaterialPtr m) {
  sharedMaterial = std::move(m);
  ownsMaterial_ = true;
}

Color MeshRenderer::drawColor() const {
  auto it = colorOverrides.find("_Color");
  if (it != colorOverrides.end()) return it->second;
  return sharedMaterial ? sharedMaterial->color : Color::white();
}

}  // namespace pf
