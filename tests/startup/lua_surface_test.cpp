// The script surface of every landed class, one table per subsystem: each row reaches one script-visible
// name and calls it once with valid arguments (or reads it, for fields and properties). A name that only
// C++ reaches fails here with the row that needs it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/particle_system.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "fight/scene_entity.h"
#include "skill/template/cast_skill.h"
#include "skill/template/skill_base.h"
#include "startup/debug/debug_manager.h"
#include "startup/game_manager.h"
#include "startup/started_game.h"
#include "support/lua_eval.h"

namespace Brimwick {
namespace {

using zr5::test::ErrorOf;

// Runs tables of script lines against the script state `lua` of a started game. A test builds in
// C++ the engine objects its rows need, passes one over with Take, which makes it the script
// global `taken`, and ends by calling Check. The prelude and rows of one test share a script
// state: globals stay visible from row to row, a `local` ends with its row, and a row can change
// what later rows meet.
class LuaSurfaceTest : public zr5::test::StartedGame {
 protected:
  // Adds no scripts of its own, so a name that a row reaches has to come from the started game or
  // from that test's prelude.
  void ExtraScripts() override {}
  // Runs the rows after `prelude`; each row on its own, so one missing name does not hide the next.
  void Check(const std::string& prelude, const std::vector<std::string>& rows) {
    // A failed ASSERT leaves only Check, not the test that called it. That is enough because Check
    // is the last statement of each test using it, and it keeps a broken prelude from being
    // reported again by the rows that need its globals.
    ASSERT_EQ(ErrorOf(*lua, prelude), "no error");
    // The row is printed with the failure since this one line stands for the whole table. Rows run
    // in the order listed, so a row that destroys or empties something has to follow the rows that
    // still use it.
    for (const std::string& row : rows) EXPECT_EQ(ErrorOf(*lua, row), "no error") << row;
  }
};

// Reads that must give a value: a missing property or field would read nil silently.
std::string Has(const std::string& expr) {
  // Turns Has("Util.LuaPath") into the row assert(Util.LuaPath ~= nil, 'nil'). Only nil fails: a
  // property that is false passes, so a switch such as AppConst.DebugMode can be checked whichever
  // way it is set. A value that may be nil is read as local _ = x instead, because Lua takes no
  // bare expression as a statement.
  return "assert(" + expr + " ~= nil, 'nil')";
}

// Mostly calls the helpers without looking at the result. Such a row proves that the name is bound
// and takes script arguments, for example a plain table { x = 0, y = 10, z = 0 } as a position; a
// wrong return value would not show here.
TEST_F(LuaSurfaceTest, FoundationUtilitiesAndConfiguration) {
  // A real file for the rows that read text, digests and INI data. Its content, section a with
  // k=1, matches the string given to ini:Read_From_String, so the getters for 'k' have the same
  // section to work on whichever reader ran last.
  const std::string file = package.Folder().Write("surface.txt", "[a]\nk=1\n").string();
  // The camera gets a name of its own because the prelude fetches it by that name and by the
  // script type name 'Engine.Camera'; renaming it here means changing the Find call too.
  engine::SceneObject::Create("surface camera")->AddComponent<engine::Camera>();
  // The path is pasted unescaped into a single-quoted Lua literal, so it must hold no quote and no
  // backslash. `child` hangs under `go` to give rows such as Util.Child and EngineTools.IsChild a
  // real parent and child. The closing assert stops the table when the camera lookup gives nil,
  // since the GetSides, GetWorldCorners and CaptureCamera rows pass `cam`.
  const std::string prelude =
      "file = '" + file +
      "'\n"
      "go = Engine.SceneObject.Create('surface')\n"
      "child = Engine.SceneObject.Create('c') child.transform:SetParent(go.transform)\n"
      "ini = Quillmore.IniFile.New(false)\n"
      "cam = Engine.SceneObject.Find('surface camera'):GetComponent('Engine.Camera')\n"
      "assert(cam ~= nil)\n";
  // The INI rows form a sequence: the text is read, cleared and read again from the file, section
  // a is selected, keys are read, s is written before it is removed, and section a is removed
  // after that. The backslashes in the string row are doubled so that C++ hands Lua a backslash
  // and an n, which Lua turns into the line break. Overloads get a row for each argument form, as
  // with GetSides taking a number, a transform, both or neither, because a binding can offer one
  // form and lack another.
  Check(prelude, {
                     // Data folder and packaged-content paths.
                     Has("Util.DataPath"),
                     "Util.GetAssetPath('a')",
                     "Util.GetAssetDirectory('a')",
                     "Util.AppContentPath()",
                     "Util.StreamingAssetsPath()",
                     Has("Util.AppAssetsPath"),
                     Has("Util.LuaPath"),
                     "assert(Util.isIOS == false)",
                     "assert(Util.isEditor == false)",
                     // General helpers.
                     "Util.Int(1.5)",
                     "Util.Float(1.255)",
                     "Util.Long('12')",
                     "Util.Random(1, 3)",
                     "Util.Random(0.5, 1.5)",
                     "Util.Uid('a_b')",
                     "Util.GetTime()",
                     "Util.GetFileText(file)",
                     Has("Util.NetAvailable"),
                     Has("Util.IsWifi"),
                     "Util.GetDeviceIdentifierString()",
                     "Util.CheckRuntimeFile()",
                     "Util.Child(go, 'c')",
                     "Util.Peer(child, 'c')",
                     "Util.RecursiveSetLayer(go.transform, 5)",
                     "Util.SetOrderInLayer(go, 1)",
                     "Util.SetModelRenderQ(go, 3000)",
                     "Util.SetModelGray(go, true)",
                     "Util.ResetShaderColor(go, 1, 1, 1, 1, 1, 1)",
                     "Util.ResetEnvironmentColor({ r = 1, g = 1, b = 1, a = 1 })",
                     "Util.ResetShader(go)",
                     "Util.GetBeizerList({ x = 0, y = 0, z = 0 }, { x = 1, y = 1, z = 0 },"
                     " { x = 2, y = 0, z = 0 }, 4)",
                     "Util.MakeWebRequest('http://127.0.0.1:1/')",
                     "Util.Log('surface')",
                     "Util.LogWarning('surface')",
                     "Util.LogError('surface')",
                     // Digests.
                     "Quillmore.MD5.ComputeHash(file)",
                     "Quillmore.MD5.ComputeHash(Engine.Bytes('abc'))",
                     "Quillmore.MD5.ComputeHashString(file)",
                     "Quillmore.MD5.ComputeHashString(Engine.Bytes('abc'))",
                     "Quillmore.MD5.ToString('abc')",
                     "Quillmore.MD5.ComputeString('abc')",
                     "Util.md5('abc')",
                     "Util.md5file(file)",
                     // Script calls and the memory clean.
                     "Util.CallMethod('Game', 'OnInitOK')",
                     "Util.ClearMemory()",
                     // Widget gray and the data-asset shortcut.
                     "Util.SetUIGray(go, false)",
                     "Util.SetGray(go, false)",
                     "Util.LoadAssetBundle('absent')",
                     // The INI model.
                     "ini:Read_From_String('[a]\\nk=1\\n')",
                     "ini:Clear() ini:Read_From_File(file)",
                     "ini:goTo('a')",
                     "ini:SetSelctor('a')",
                     "ini:GetValue_String('k', '')",
                     "ini:GetValue_Int('k', 0)",
                     "ini:GetValue_Float('k', 0)",
                     "ini:IsContainsName('k')",
                     "ini:SetString('s', 'v')",
                     "ini:SetInt('i', 1)",
                     "ini:SetFloat('f', 1.5)",
                     "ini:RemoveKey('s')",
                     "ini:ToString()",
                     "ini:RemoveSelector('a')",
                     "ini:Clear()",
                     Has("ini.debug"),
                     // The configuration.
                     Has("Config.User_Config.web_url"),
                     Has("Config.User_Config.internal_sdk"),
                     "local _ = Config.User_Config.serverList",
                     "Config.User_Config.GetCurServerName()",
                     // Singletons.
                     Has("CacheManager.Instance"),
                     "Fps.DestroySelf()",
                     Has("RoleManager.Instance"),
                     "RoleManager.DestroySelf()",
                     Has("ExternalTextureReader.Instance"),
                     "ExternalTextureReader.DestroySelf()",
                     Has("QualityManager.Instance"),
                     Has("QualityManager.GetInstance()"),
                     "QualityManager.Instance:OnDestroy()",
                     // Scene-object tools.
                     "EngineTools.RandomRange(0, 1)",
                     "EngineTools.GetHierarchy(go)",
                     "EngineTools.GetTypeName(go)",
                     "EngineTools.RegisterUndo(go, 'x')",
                     "EngineTools.SetDirty(go)",
                     "EngineTools.AddChild(go)",
                     "EngineTools.AddChild(go, false)",
                     "EngineTools.AddChild(go, child)",
                     "EngineTools.SetChildLayer(go.transform, 3)",
                     "EngineTools.SetLayer(go, 3)",
                     "EngineTools.GetRoot(child)",
                     "EngineTools.IsChild(go.transform, child.transform)",
                     "EngineTools.SetActive(child, true)",
                     "EngineTools.SetActiveSelf(child, true)",
                     "EngineTools.SetActiveChildren(go, true)",
                     "EngineTools.GetActive(go)",
                     "EngineTools.Round({ x = 1.4, y = 1.6, z = 0 })",
                     "EngineTools.clipboard = 'x' assert(EngineTools.clipboard == 'x')",
                     Has("EngineTools.screenSize"),
                     "EngineTools.ApplyPMA({ r = 1, g = 1, b = 1, a = 0.5 })",
                     "EngineTools.GetSides(cam)",
                     "EngineTools.GetSides(cam, 5)",
                     "EngineTools.GetSides(cam, go.transform)",
                     "EngineTools.GetSides(cam, 5, go.transform)",
                     "EngineTools.GetWorldCorners(cam)",
                     "EngineTools.GetWorldCorners(cam, 5)",
                     "EngineTools.GetWorldCorners(cam, go.transform)",
                     "EngineTools.GetWorldCorners(cam, 5, go.transform)",
                     "EngineTools.GetFuncName(go, 'x')",
                     "EngineTools.ParseAlpha('#ff', 0)",
                     "EngineTools.ParseColor('ff0000', 0)",
                     "EngineTools.ParseColor24('ff0000', 0)",
                     "EngineTools.ParseColor32('ff0000ff', 0)",
                     "EngineTools.SetParent(child, go)",
                     "EngineTools.Destroy(EngineTools.AddChild(go))",
                     "EngineTools.DestroyImmediate(EngineTools.AddChild(go))",
                     // Scene helpers.
                     Has("SceneHelper.rayOffset"),
                     "SceneHelper.GetCurrentSceneName()",
                     "SceneHelper.GetPosToPlane({ x = 0, y = 10, z = 0 })",
                     "SceneHelper.CaptureCamera(cam, { x = 0, y = 0, width = 4, height = 4 })",
                     "SceneHelper.CaptureCamera(cam, { x = 0, y = 0, width = 4, height = 4 }, cam)",
                     "SceneHelper.SetParticleActiveMgrEnable(true)",
                     "SceneHelper.GetSceneFileList()",
                     // Server and role records.
                     "ServerInfo.New()",
                     "RoleInfo.New()",
                     // Last: it empties the object.
                     "Util.ClearChild(go.transform)",
                 });
}

// Covers the build constants, the game manager with its background pack download, the start-up
// pictures, the developer overlay and the frame-rate monitor. Rows of the form type(x) ==
// 'function' prove that a name is bound without running it, so they say nothing about its
// arguments.
TEST_F(LuaSurfaceTest, ApplicationCoreAndScriptHost) {
  // The rows need the running game manager itself, not a new one, so `game` is passed over and the
  // prelude names it gm.
  Take(game);
  // Puts a live DebugManager into the scene for the rows that go through DebugManager.Instance.
  // The row expecting developMode to be false stands above SetDevelopMode and ExitDevelopMode, so
  // it reads the starting value.
  engine::SceneObject::Create("overlay")->AddComponent<DebugManager>();
  const std::string prelude = "gm = taken\n";
  // No frame may be stepped inside this table, because the rows below gm:CheckUpdateClick() still
  // work on the current state. The listener rows add and then remove again, and the nil checks on
  // progressChanged and fileDownloaded come after them. The writable members are set and read back
  // in one row, as with pauseDownloading, so the row fails if either the setter or the getter is
  // missing. Fps.DestroySelf() closes the table because rows above it use Fps.Instance.
  Check(prelude, {
                     // Build constants.
                     Has("AppConst.DebugMode"),
                     Has("AppConst.BundleDebugMode"),
                     Has("AppConst.UpdateMode"),
                     Has("AppConst.LuaByteMode"),
                     Has("AppConst.AssetBundleMode"),
                     Has("AppConst.LuaBundleMode"),
                     Has("AppConst.TimerInterval"),
                     Has("AppConst.GameFrameRate"),
                     Has("AppConst.AppName"),
                     Has("AppConst.ExtName"),
                     Has("AppConst.AppPrefix"),
                     Has("AppConst.FrameworkRoot"),
                     // The managers' and views' bases.
                     "assert(type(Brimwick.Base) == 'table')",
                     "assert(type(Brimwick.View) == 'table')",
                     // The game manager. The start-up steps would start the game over: they are looked up.
                     "assert(type(gm.Init) == 'function')",
                     "assert(type(gm.CheckExtractResource) == 'function')",
                     "assert(type(gm.BeginUpdate) == 'function')",
                     "assert(type(gm.Restart) == 'function')",
                     "assert(type(gm.OnUpdateFailed) == 'function')",
                     "assert(type(gm.OnResourceInited) == 'function')",
                     // Starts the game over with the next frame, after these rows.
                     "gm:CheckUpdateClick()",
                     "gm:RegisterHandlers()",
                     Has("GameManager.localVersion"),
                     Has("GameManager.packVersion"),
                     // The background pack download.
                     "GameManager.GetSizeString(1536)",
                     "gm:SetMd5('a.txt', 'm', false)",
                     "gm:GetTotalDownloadSize({})",
                     "gm:RestartUpatePack()",
                     "gm:GetExtractingPercent()",
                     "gm:IsDownloadError()",
                     "gm:IsAllPackResourcesDownloaded()",
                     "gm:StartDownloadPackFiles()",
                     "gm:GetDownloadPackProgress()",
                     "gm:GetDownloadedPackSizeString()",
                     "gm:AddDownloadPackProgressListener(function() end)",
                     "gm:RemoveDownloadPackProgressListener()",
                     "gm:AddOnePackDownloadListener(function() end)",
                     "gm:RemoveOnePackDownloadListener()",
                     "gm:IsStopped()",
                     "gm.MessageBoxYes = function() end assert(gm.MessageBoxYes ~= nil)",
                     "gm.MessageBoxNo = function() end assert(gm.MessageBoxNo ~= nil)",
                     Has("gm.needDownloadFiles"),
                     Has("gm.finishedBackgroundDownloading"),
                     Has("gm.backgroundExtracting"),
                     "gm.pauseDownloading = true assert(gm.pauseDownloading)",
                     "assert(gm.progressChanged == nil)",
                     "assert(gm.fileDownloaded == nil)",
                     Has("gm.unlimited"),
                     Has("gm.downloadAll"),
                     "GameManager.DownloadPackProgressChanged(function() end)",
                     "GameManager.OnOnePackFileDownloaded(function() end)",
                     // Start-up scenes and their pictures.
                     "local _ = UpdateScene.Instance",
                     // The scenes' own members (camera, logImg, HideLogo) need a scene: scenes_lua_test.
                     "local _ = PreLoginScene.Instance",
                     Has("ExternalTextureReader.GetInstance()"),
                     "ExternalTextureReader.GetInstance():Clear()",
                     "local _ = ExternalTextureReader.GetInstance().bgTexture",
                     "local _ = ExternalTextureReader.GetInstance().logoSprite",
                     // The developer overlay.
                     Has("DebugManager.Instance"),
                     "assert(DebugManager.Instance.developMode == false)",
                     "DebugManager.Instance:ShowHideDebugInfo(true)",
                     "DebugManager.Instance:ShowHideKestrelview(false)",
                     "DebugManager.Instance:SetDevelopMode()",
                     "DebugManager.Instance:ExitDevelopMode()",
                     // The frame-rate monitor.
                     "Fps.Instance:SetLimitData(5, 20, 10, Fps.FPSDelegate(function() end))",
                     "Fps.Instance:Reset()",
                     "assert(Fps.Status.Limited == 1)",
                     "Fps.DestroySelf()",
                 });
}

// Covers the resource facade, the load operations and the cache pools. The loads ask for absent
// assets, so their rows check that a request for something not there comes back to the script
// without an error; the results are not looked at.
TEST_F(LuaSurfaceTest, ResourcesAndHotUpdate) {
  // Original for the pool:Spawn row that is given an audio source instead of a scene object. That
  // row checks got ~= src, so handing back the original in place of the new instance's component
  // would fail.
  engine::SceneObject::Create("voice")->AddComponent<engine::AudioSource>();
  // The same for a particle system, with one more check: after Despawn is given the component,
  // IsSpawned is asked about got.transform, so despawning by component has to release the object
  // the component sits on.
  engine::SceneObject::Create("sparks")->AddComponent<engine::ParticleSystem>();
  // `go` is passed to the loads that take a scene object and is also what the pool rows spawn
  // from. `pool` is shared by the rows up to pool:Destroy(true), so what one row leaves in it is
  // there for the next.
  const std::string prelude =
      "go = Engine.SceneObject.Create('surface')\n"
      "pool = CachePoolAsync.New('surface')\n";
  // Rows using `pool` must stay above pool:Destroy(true), and rows using CacheManager above the
  // closing DestroySelf. Despawn comes in two forms: without a delay, IsSpawned must be false
  // within the same row; with 0.5, the row checks nothing afterwards. Lists go over as Lua tables,
  // such as { LoadDelayAsync.New(0.1) } for AddRangeLoader.
  Check(prelude,
        {
            // The resource facade.
            "ResourceManager.LoadBundleAsync('absent/a', '.prefab')",
            "ResourceManager.LoadBundleAsync(go, 'absent/a', '.png')",
            "ResourceManager.LoadCacheBundleAsync(pool, 'absent/a', '.prefab')",
            "ResourceManager.LoadCacheBundleAsync(pool, go, 'absent/a', '.prefab')",
            "ResourceManager.LoadResource('absent', 'TextAsset')",
            "ResourceManager.LoadTextAssets('absent')",
            "ResourceManager.LoadSpriteAssets('absent')",
            "ResourceManager.LoadGameObjectAssets('absent')",
            "ResourceManager.LoadPrefabBundle('absent/a')",
            "ResourceManager.LoadCachePrefabBundle(pool, 'absent/a')",
            "ResourceManager.LoadBytesBundle('absent/a')",
            "ResourceManager.LoadTextureBundle(go, 'absent/a')",
            "ResourceManager.LoadSkeletonData(go, 'absent/a')",
            "ResourceManager.LoadSpriteFromAtlasBundle(go, 's', 'absent/a')",
            "ResourceManager.LoadAudioClipBundleAsync(go, 'absent/a', '.ogg')",
            // Load operations.
            "local op = LoadDelayAsync.New(0.5) op:MoveNext() op:Reset() local _ = op.Current",
            "local op = LoadDelayAsync.New(0.5) op:OnLoad() assert(op:IsDone() ~= nil)",
            "local op = LoadDelayAsync.New(0.5) op:Finish(op) local _ = op.progress",
            "local op = LoadDelayAsync.New(0.5) assert(op.delayTime == 0.5) local _ = op.hasLoaded",
            "local s = LoadStageAsync.New() s:AddLoader(LoadDelayAsync.New(0.1), 1) s:MoveNext()",
            "local s = LoadStageAsync.New() s:AddRangeLoader({ LoadDelayAsync.New(0.1) }, 1) s:Reset()",
            // Cache pools.
            "CachePoolAsync.New('a', true)",
            "CachePoolAsync.New('b', 5)",
            "CachePoolAsync.New('c', go, 5, false)",
            Has("pool.MainPool"),
            "pool.DebugLog = true",
            "pool:GetCachePrefab('x')",
            "pool:GetPrefabPool('x')",
            "pool:SpawnPrefabPool(go)",
            "local t = pool:Spawn(go, nil) pool:Despawn(t) assert(pool:IsSpawned(t) == false)",
            "local t = pool:Spawn(go, nil) pool:Despawn(t, 0.5)",
            // The component forms hand back the instance's component of the same kind.
            "local src = Engine.SceneObject.Find('voice'):GetComponent('Engine.AudioSource') "
            "local got = pool:Spawn(src, nil) assert(got ~= nil and got ~= src) pool:Despawn(got)",
            "local ps = Engine.SceneObject.Find('sparks'):GetComponent('Engine.ParticleSystem') "
            "local got = pool:Spawn(ps, nil) assert(got ~= nil and got ~= ps) pool:Despawn(got) "
            "assert(pool:IsSpawned(got.transform) == false)",
            "pool:Recycle()",
            "pool:Destroy(true)",
            "local c = CacheControl.New() c:OnInit() c:Recycle() c:Destroy()",
            Has("CacheManager.GetInstance()"),
            "CacheManager.GetInstance():AddCache(CacheControl.New())",
            "local c = CacheControl.New() CacheManager.GetInstance():AddCache(c) "
            "CacheManager.GetInstance():RemoveCache(c)",
            "CacheManager.GetInstance():RecycleAll()",
            "CacheManager.DestroySelf()",
        });
}

// Covers CastSkill and Skill without any skill asset: the starts by name use 'absent' and must
// give nil rather than raise an error, with the nested list {{101}} as well as with nil in its
// place.
TEST_F(LuaSurfaceTest, TheTemplateSkills) {
  // A unit with its casting component, and a skill object counted by hand (no template is installed).
  engine::SceneObject* unit = engine::SceneObject::Create("surface caster");
  // SceneEntity goes on first, so it is already there when CastSkill joins the same object.
  unit->AddComponent<SceneEntity>();
  Take(unit->AddComponent<CastSkill>());
  // `taken` holds one object at a time, so the casting component is saved as c before the next
  // Take puts the skill there.
  ASSERT_EQ(ErrorOf(*lua, "c = taken"), "no error");
  // Skill is the only component added to this object, in line with the row that expects
  // componentCount to be 1 and s.skillbase to hold one entry.
  Take(engine::SceneObject::Create("surface skill")->AddComponent<Skill>());
  // Vectors may come as a plain table or from Vector3.New: s.orgPos takes v, s.targetPos takes
  // Vector3.New(1, 2, 3), and the next row reads back y == 2 and movePos.z == 5. The destroyed ==
  // false check stands near the end, so it also shows that c:ClearAllSkill(), c:Recycle() and
  // s:Decrease() did not end s. SkillBase.Find starts at c.transform with that object's own name
  // and must return it, so the search includes its starting point.
  Check(
      "s = taken\n"
      "v = {x = 0, y = 0, z = 0}\n"
      "assert(c ~= nil and s ~= nil)\n",
      {
          "assert(CastSkill.SKILL_SINGLE == 100 and CastSkill.SKILL_AOE == 101)",
          "assert(c:StartSkill(1, 'absent', 0, v, false, {{101}}, v) == nil)",
          "assert(c:StartSkill(1, 'absent', 0, v, false, nil, v) == nil)",
          "c:SetSkillInfo(s, 3, false)",
          "c:SetSkillInfo(nil, 0, false)",
          "c:DestroySkill('1')",
          "c:ClearAllSkill()",
          "c:Recycle()",
          "s:SetComponentCount() assert(s.componentCount == 1 and #s.skillbase == 1)",
          "s:Decrease()",
          "s:StartSkill(1)",
          "s.startGo = nil s.targetGo = nil local _ = s.startGo",
          "s.targetGos = {} assert(#s.targetGos == 0)",
          "s.targetPos = Vector3.New(1, 2, 3) s.orgPos = v s.movePos = {x = 0, y = 0, z = 5}",
          "assert(s.targetPos.y == 2 and s.movePos.z == 5)",
          "s.settingDuanCnt = 2 s.realDuanCnt = 2 s.curDuanCnt = 1",
          "s.needFeedback = true s.needDestoryCastSkill = false",
          "s.onDestory = function(flag) end local _ = s.onDestory",
          "s.enableParticle = true s.timestamp = 3 s.initMaxSize = 2 s.dontDestroy = true s.playSpeed = 1",
          "assert(s.skill == s and s.destroyed == false)",
          "assert(SkillBase.Find(c.transform, 'surface caster') == c.transform)",
          "SkillBase.ClearCache()",
      });
}

// Covers the component singletons, the panel, fight and role managers, and the fight unit. Many
// rows expect starting values, such as an empty openUIQueue or _curDepth == 1, so they depend on a
// freshly started game and on standing above the rows that change those values.
TEST_F(LuaSurfaceTest, SingletonsPanelsAndTheFight) {
  // A bare unit with no CastSkill beside it, in line with the later row that expects u.skillCom to
  // be nil.
  Take(engine::SceneObject::Create("surface unit")->AddComponent<SceneEntity>());
  ASSERT_EQ(ErrorOf(*lua, "u = taken"), "no error");
  // DestroySelf is only looked up here because the rows below need the managers alive. Lists are
  // read as Lua tables counted from 1, while p.uiList has members of its own such as Count and
  // ContainsKey. In the fight-speed row the same listener is added twice and removed once: setting
  // 2 makes seen 2, and setting 1 afterwards must leave it at 2, so one removal has to silence it
  // altogether. Some rows put shared state back for those after them: _curDepth returns to 1 and
  // RoleManager.fighters to {}.
  Check(
      "r = RoleManager.GetInstance()\n"
      "p = PanelManager.Instance\n"
      "assert(u ~= nil, 'unit') assert(r ~= nil, 'roles') assert(p ~= nil, 'panels')\n",
      {
          // Every component singleton the scripts reach has Instance and DestroySelf.
          Has("TimeManager.Instance"),
          Has("TimeManager.instance"),
          Has("FightManager.Instance"),
          Has("RoleManager.Instance"),
          Has("CameraManager.Instance"),
          Has("CacheManager.Instance"),
          "assert(type(PanelManager.DestroySelf) == 'function')",
          "assert(type(TimeManager.DestroySelf) == 'function')",
          "assert(type(FightManager.DestroySelf) == 'function')",
          "assert(type(RoleManager.DestroySelf) == 'function')",
          // Panel records and the manager's members.
          "local d = PanelData.New() assert(next(d.SubUiList) == nil)",
          "assert(#p.openUIQueue == 0 and p.isLoading == false)",
          "p:CreatePanel('Prefab/Gui/absent/SurfacePanel', 3, WindowsType.other) "
          "assert(#p.openUIQueue == 1 and p.openUIQueue[1].path == 'Prefab/Gui/absent/SurfacePanel' "
          "and p.openUIQueue[1].weight == 3 and p.openUIQueue[1].windowsType == WindowsType.other)",
          "assert(p.uiList.Count == 0 and p.uiList:ContainsKey('x') == false and p.uiList:TryGetValue('x') "
          "== nil)",
          "assert(#p.uiList.Keys == 0 and #p.uiList.Values == 0)",
          "assert(p._curDepth == 1) p._curDepth = 2 assert(p:GetCurDepth() == 30) p._curDepth = 1",
          "assert(#p.mainUiList == 0 and next(p.maskDict) == nil and #p.maskNameList == 0)",
          "assert(p.specialUIShow == false and p._curShowPanel == '') local _ = p.poolManager",
          "p.maskPanel = nil local _ = p.maskPanel assert(p.uiState == EPanelType.NormalUI)",
          "p:ResetCurDepth() p:RemoveMask('x') assert(p:AnimationIsPlaying() == false)",
          "assert(PanelManager.GetSingleton() ~= nil and PanelManager.DEFAULT_DISTANCE == 10)",
          "assert(PanelManager.OFFSET_ORDER == 10 and PanelManager.UP_LAYER_ORDER == 1000)",
          "assert(p.type2UiCount == 0 and p.isShowFullUI == 0 and p.isShowFight == false and "
          "p.specialWinType "
          "== 0)",
          "assert(#p.uiShowList == 0 and #p.unAddToShowList == 4 and p.unAddToShowList[1] == 'TokenBar' and "
          "p.FIGHT_PANEL_TBL[2] == 'TeamFightUiPanel')",
          "p.curStaticCv = nil assert(p.curStaticCv == nil) local _ = p.staticCanvas",
          "p:ClosePanelByType(WindowsType.other, 'x') p:ShowHideMainUi(true, 'x') "
          "assert(p:IsPanelVisible('x') == false and p:FindPanelData('x') == nil)",
          // The fight manager.
          "local seen = 0 local l = FightManager.FightSpeedEvent(function(s) seen = s end) "
          "FightManager.AddFightSpeedEventListenr(l) FightManager.AddFightSpeedEventListenr(l) "
          "FightManager.Instance.fightSpeed = 2 assert(seen == 2) "
          "FightManager.RemoveFightSpeedEventListenr(l) FightManager.Instance.fightSpeed = 1 assert(seen == "
          "2)",
          "local d = UseSkillData.New() d.isPlay = false d.beHurtType = 1 FightManager.AttackEventHandle(d)",
          "local f = FightManager.Instance f.otherEffectParent = u.Trans assert(f.otherEffectParent ~= nil)",
          // The role manager.
          "r:CreateAudioListener() assert(r.audioListener ~= nil)",
          "assert(RoleManager.BUCKET_PATH == 'RoleModels/Other/bucket/bucket')",
          "assert(#RoleManager.SUMMON_MODEL_PATHS == 25 and RoleManager.SUMMON_MODEL_PATHS[1] == '20035')",
          "assert(#RoleManager.fighters == 0 and #RoleManager.shouHuList == 0 and #RoleManager.shenShouList "
          "== 0)",
          "RoleManager.fighters = { u } assert(#RoleManager.fighters == 1) RoleManager.fighters = {}",
          "assert(next(RoleManager.sceneEntities) == nil and next(RoleManager.sceneList) == nil)",
          "r.mainCamera = nil local _ = r.mainCamera local _ = r.Cache local _ = r.headInfoCache",
          "assert(RoleManager.LoadCachePrefabBundle('absent/effect') == nil)",
          "assert(RoleManager.CreateEffect('absent/effect', u.Trans) == nil)",
          "RoleManager.AsyncLoadOneHeroAllEffect({ 'absent/a', 'absent/b' })",
          "RoleManager.RecycleEffect(Engine.SceneObject.Create('spent effect'))",
          "r:ChangeSceneClear()",
          // The fight unit and its record.
          "local d = u.charData d:SetKeyValue('partnerCamp', 2) assert(d.extendInfo.partnerCamp == 2)",
          "local d = EntityData.New() d.name = 'n' u.charData = d assert(u.charData.name == 'n')",
          "u.model = Engine.SceneObject.Create('surface model') assert(u.model ~= nil)",
          "u.Trans = u.Trans assert(u.skillCom == nil)",
          "u:InitCharRes('RoleModels/Char/absent', function(holder) end)",
          "u:AddFastShadow() assert(u:CalculateShadowBounds() == 1)",
          "local b = SceneEntity.CalTransformBounds(u.Trans) assert(b.size.x == 0 and b.center.y == 0)",
      });
}

// Reading Instance after DestroySelf must give nil and not build a new manager, even once a frame
// has run.
TEST_F(LuaSurfaceTest, EachSingletonsDestroySelfEndsItsInstanceForTheRun) {
  // Script class names, pasted into the lines below; a name listed here needs both Instance and
  // DestroySelf on the script side.
  const char* singletons[] = {"TimeManager",   "FightManager", "PanelManager",
                              "CameraManager", "RoleManager",  "CacheManager"};
  for (const char* name : singletons) {
    const std::string n = name;
    // The instance has to exist before it is ended, or the nil found later would prove nothing; a
    // failure here therefore stops the test.
    ASSERT_EQ(ErrorOf(*lua, "assert(" + n + ".Instance ~= nil) " + n + ".DestroySelf()"), "no error") << n;
  }
  // Runs one frame, so that destruction put off to the frame is done before Instance is read.
  engine::Engine::Get().Step(1.0f / 30);
  // Checking in a second pass, after all six have been ended, also catches a manager brought back
  // while a later one was going or during the frame.
  for (const char* name : singletons) {
    const std::string n = name;
    EXPECT_EQ(ErrorOf(*lua, "assert(" + n + ".Instance == nil)"), "no error") << n;
  }
}

// The rows work on `m`, so CameraManager.DestroySelf() must stay last. The functions handed to
// Init, the timelines and StartCameraShake are empty and nothing checks that they run; nil has to
// be accepted where a row passes it, as in OnStopBattleStart(nil). mainCamera, vistrelBrain and
// cameraCenter are set to nil and read without an assert, while curCameraType must read back as
// BuffSkill. The enum row pins the numbers scripts see: MoveSingleSkill is 0 and None is 5.
TEST_F(LuaSurfaceTest, TheBattleCamera) {
  // A fight screen without a battle scene: every operation still runs.
  Check(
      "m = CameraManager.Instance\nassert(m ~= nil)\n",
      {
          Has("CameraManager.GetInstance()"),
          "m:Init(function() end)",
          "m:afterLoading(function() end)",
          "m:ShowHideBaseLights(true)",
          "m:PlayBattleStartTimeLine(function() end)",
          "m:OnStopBattleStart(nil)",
          "m:PlayVictoryTimeLine(function() end)",
          "m:ChangeCameraState(VistrelMoveType.AllSkill, nil)",
          "m:StartCameraShake(0.1, 0.2, 1, function() end)",
          "m:BackToIdleCameraSate()",
          "m:OnStoppedBackTimeLine(nil)",
          "CameraManager.IsPointerOverUI()",
          "CameraManager.GetClickUI()",
          "m.mainCamera = nil local _ = m.mainCamera",
          "m.vistrelBrain = nil local _ = m.vistrelBrain",
          "m.cameraCenter = nil local _ = m.cameraCenter",
          "m.curCameraType = VistrelMoveType.BuffSkill assert(m.curCameraType == VistrelMoveType.BuffSkill)",
          "local _ = m.cameraCtrl",
          "local _ = m.sceneComponent",
          "assert(VistrelMoveType.MoveSingleSkill == 0 and VistrelMoveType.None == 5)",
          "CameraManager.DestroySelf()",
      });
}

}  // namespace
}  // namespace Brimwick
