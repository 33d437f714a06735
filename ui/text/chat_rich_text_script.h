#pragma once
// ChatRichTextScript: shows a chat line whose emotion icons (<image=name/>) and clickable links
// (<link=id, isShowLine=word/>shown text</link>) stand inline with the words. The text widget can only show
// characters, so the line is laid out character by character: where an icon or a link stands, a run of
// invisible dots exactly as wide as it is written, and a child object (an image, or a copy of the link
// template) is placed over the run. Whitespace is drawn as an invisible dash. The widget ends with the
// final text, plus one child per icon and link.
//
// Player text must not bring live links or styles: the game passes what players typed through EscapeText
// before it joins the tags the game adds. A line is laid out up to kMaxLineLength characters, and the
// layout is measured as it grows (TextMeasure), so its time and memory follow the line's length. The tag
// patterns run on RE2. Main thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/text_generator.h"
#include "ui/widgets/event_trigger_listener.h"

class ChatRichTextScript : public engine::Component {
  ZR5_TYPE(ChatRichTextScript, engine::Component, "ChatRichTextScript")

 public:
  static void Describe(engine::TypeBuilder<ChatRichTextScript>& t) {
    t.Field("text", &ChatRichTextScript::text)
        .Field("linkTextPrefab", &ChatRichTextScript::linkTextPrefab)
        .Field("needShowSoundLen", &ChatRichTextScript::needShowSoundLen)
        .Method("GetRichText", &ChatRichTextScript::GetRichText)
        .Method("AddEmotionDateDic", &ChatRichTextScript::AddEmotionDateDic)
        .Method("ClearEmotionDateDic", &ChatRichTextScript::ClearEmotionDateDic)
        .Method("ClearEvent", &ChatRichTextScript::ClearEvent);
  }

  struct EmotionDate {
    std::string Name;
    std::string AtlasName;
    float Width = 0.0f;
    float Height = 0.0f;
    int Count = 1;
  };
  // The measures at one line start.
  struct PreferredTbl {
    float linePreferredWidth = 0.0f;
    float linePreferredHeight = 0.0f;
    float nowPreferredWidth = 0.0f;
    float nowPreferredHeight = 0.0f;
  };
  // Called with the clicked link's text object and the pointer event.
  using ClickDelegate = EventTriggerListener::VoidDelegate;

  static constexpr std::string_view IMG_TYPE_EMOTION = "emotion";
  static constexpr std::string_view BTN_TYPE_YUYIN = "yuyin";
  // The longest line laid out, in characters; the rest of a longer one is left out (with a warning).
  static constexpr std::size_t kMaxLineLength = 2000;

  // The widget settings, the widget text `str`, the click handler (kept when `action` is empty), then the
  // layout with space replacement.
  void SetText(std::string_view str, ClickDelegate action);
  // The layout of `richText`, with space replacement as `spaceCheck` says; `voidDelegate` is not used.
  void SetRichText(std::string_view richText, bool spaceCheck, std::function<void()> voidDelegate = nullptr);
  // The last text handed in.
  std::string GetRichText() const { return richText; }
  // Registers an icon; the first registration of a name stays.
  void AddEmotionDateDic(std::string name, std::string atlasName, float w, float h);
  void ClearEmotionDateDic() { emotionDataList.clear(); }
  void ClearEvent() { clickEvent = nullptr; }
  // Whitespace as the invisible dash, outside the ordinary style tags (and inside icon and link tags).
  std::string ReplaceSpace(std::string_view sourceStr);
  void SetImageBgSize(engine::Transform* tran, float minW, float minH);
  engine::SceneObject* GetClickGo() const { return nullptr; }

  // A player's text made safe to join a chat line: every "<" that does not begin an icon tag is followed
  // by a zero-width space, so no link, button, click or style tag of the player's is read as one; the text
  // shows as typed.
  static std::string EscapeText(std::string_view playerText);

  // The result of the last layout: the final text, the icon and link objects and the line starts.
  const std::string& FinalText() const { return finalText; }
  const std::vector<engine::Handle<engine::SceneObject>>& Icons() const { return iconList; }
  const std::vector<engine::Handle<engine::SceneObject>>& Links() const { return linkList; }
  const std::vector<PreferredTbl>& PreferredList() const { return preferredList; }

  engine::Handle<engine::Text> text;
  // The link template: a text widget with RichTextLinkScript and a child "Line" with a text widget.
  engine::Handle<engine::SceneObject> linkTextPrefab;
  ClickDelegate clickEvent;
  bool needShowSoundLen = true;
  // Held, not used by the layout.
  engine::Handle<engine::Sprite> iconSprite;
  engine::Handle<engine::Transform> imageTran;
  float minWidth = 0.0f;
  float minHight = 0.0f;

 protected:
  void OnCreate() override { ApplyWidgetSettings(); }

 private:
  void ApplyWidgetSettings();
  void ChangeToRichText(std::string_view line, bool isGetHight, bool spaceCheck);
  void ClearLayout();
  void AddWord(std::string_view addStr);
  void AddCharacter(std::string_view character);
  // Appends to the widget text and to what measures it.
  void AppendToWidget(std::string_view piece);
  void ResetlinePreferred();
  bool AddWidth(float width);
  void Place(engine::SceneObject* item, float w, float x);
  void LayItem(engine::SceneObject* item, float w, bool isGetHight);
  void LayIcon(std::string_view tag, bool isGetHight);
  void LayLink(std::string_view tag, bool isGetHight);
  // The widget's preferred single-line width and wrapped height of what is laid out so far.
  float W() const { return measure ? measure->PreferredWidth() : 0.0f; }
  float H() const { return measure ? measure->PreferredHeight() : 0.0f; }

  std::string richText;
  std::string finalText;
  float nowPreferredWidth = 0.0f;
  float nowPreferredHeight = 0.0f;
  float linePreferredWidth = 0.0f;
  float linePreferredHeight = 0.0f;
  float tagPreferredWidth = 0.0f;
  std::vector<PreferredTbl> preferredList;
  std::unordered_map<std::string, EmotionDate> emotionDataList;
  std::vector<engine::Handle<engine::SceneObject>> iconList;
  std::vector<engine::Handle<engine::SceneObject>> linkList;
  std::unique_ptr<engine::TextMeasure> measure;
};
