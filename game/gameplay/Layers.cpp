#include "game/gameplay/Layers.h"

namespace quorvel {

void Layers::init(qv::Group& parent) {
  auto make = [](const char* name) {
    auto g = std::make_shared<qv::Group>();
    g->name = name;
    return g;
  };
  backgroundColor = make("backgroundColor");
  shake = make("shake");
  frameShake = make("frameShake");
  background = make("background");
  gameplay = make("gameplay");
  foreground = make("foreground");
  flies = make("flies");
  splodges = make("splodges");
  splodges3 = make("splodges3");
  gui = make("gui");
  parent.insert(backgroundColor);
  parent.insert(shake);
  shake->insert(frameShake);
  for (auto& g : {background, gameplay, foreground, flies, splodges, splodges3}) frameShake->insert(g);
  parent.insert(gui);
}

void Layers::destroy() {
  for (auto* g : {&gui, &shake, &backgroundColor}) {
    if (*g) (*g)->removeSelf();
  }
  *this = Layers{};
}

}  // namespace quorvel
