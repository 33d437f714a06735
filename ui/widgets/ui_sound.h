#pragma once
// UI sounds on templates: UIPlaySound plays one when its object is enabled (after `delay`), UISound plays
// one on a trigger of the object's pointer events or of its enabling. Both reach the sound manager through
// the facade, fetched on first use.

#include <cstdint>
#include <string>

#include "core/sound_manager.h"
#include "engine/core/component.h"

class UIPlaySound : public engine::Component {
  ZR5_TYPE(UIPlaySound, engine::Component, "UIPlaySound")

 public:
  static void Describe(engine::TypeBuilder<UIPlaySound>& t) {
    t.Field("audioName", &UIPlaySound::audioName)
        .Field("delay", &UIPlaySound::delay)
        .Method("Play", &UIPlaySound::Play)
        .Method("OnClose", &UIPlaySound::OnClose);
  }

  std::string audioName;
  float delay = 0.0f;
  engine::Handle<Brimwick::SoundManager> mSoundMgr;

  // Plays audioName when there is a sound manager and a name.
  void Play();
  // Cancels a pending play.
  void OnClose() { CancelCalls("Play"); }

 protected:
  void OnEnable() override;
};

class UISound : public engine::Component {
  ZR5_TYPE(UISound, engine::Component, "UISound")

 public:
  enum class Trigger : std::int32_t {
    OnClick = 0,
    OnMouseOver = 1,
    OnMouseOut = 2,
    OnPress = 3,
    OnRelease = 4,
    Custom = 5,
    OnEnable = 6,
    OnDisable = 7,
    None = 8,
  };

  static void Describe(engine::TypeBuilder<UISound>& t) {
    t.Field("audioName", &UISound::audioName)
        .Field("trigger", &UISound::trigger)
        .Field("mIsOver", &UISound::mIsOver)
        .Method("OnClick", &UISound::OnClick);
  }

  // Empty takes the first UI sound of the build constants (and keeps it).
  std::string audioName;
  Trigger trigger = Trigger::OnClick;
  bool mIsOver = false;
  engine::Handle<Brimwick::SoundManager> mSoundMgr;

  // Plays when the trigger is OnClick.
  void OnClick();
  // A press (true) or release (false): OnPress plays on a press (a second press without a release in
  // between plays nothing), OnRelease on a release, and only while the sound may play.
  void Press(bool pressed);
  // Enabled, and the object's button (when it has one) active and enabled.
  bool CanPlay() const;

 protected:
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Play();
};
