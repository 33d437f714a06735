/*
 * Runs Lua snippets against the foundation bindings and compares what scripts see with what the
 * C++ side holds. Each fixture builds a temporary package and a Lua state, binds the classes, and
 * derived fixtures add a data folder and secret store, or the engine classes and a camera. A test
 * usually runs a script that leaves its results in Lua globals, then reads them with Eval, reads
 * the C++ statics directly, or takes the message of a failing chunk with ErrorOf. Those statics
 * outlive a single Lua state, so the fixtures put shared state back when they are destroyed.
 */
#include "foundation/foundation_lua.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/lua/engine_lua.h"
#include "engine/lua/lua_state.h"
#include "engine/platform/clipboard.h"
#include "engine/platform/device.h"
#include "engine/platform/secret_store.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/scene/physics.h"
#include "engine/scene/scenes.h"
#include "foundation/config/app_const.h"
#include "foundation/config/user_config.h"
#include "foundation/crypto/md5.h"
#include "foundation/paths/util.h"
#include "foundation/scene/engine_tools.h"
#include "foundation/scene/scene_helper.h"
#include "support/lua_eval.h"
#include "support/temp_package.h"

namespace {

using zr5::test::ErrorOf;
using zr5::test::Eval;

// Base of the fixtures below. The package is declared before the Lua state, so it is built first
// and is still there while the state is torn down.
class FoundationLuaTest : public ::testing::Test {
 protected:
  FoundationLuaTest() { Brimwick::BindFoundation(lua); }
  // LuaBundleMode is a C++ static that a test below switches off from a script; without this the
  // change would leak into later tests of the same process.
  ~FoundationLuaTest() override { Brimwick::AppConst::LuaBundleMode = true; }

  zr5::test::TempPackage package;
  engine::LuaState lua;
};

TEST_F(FoundationLuaTest, ScriptsDriveAnIniFile) {
  // The text names section [a] twice on purpose: z stands in the second block, yet it must be
  // found after one goTo("a"). The setters then work on "c", a section the text did not have.
  lua.DoString(R"(
    local IniFile = Quillmore.IniFile
    ini = IniFile.New("[a]\nx=1\n[b]\ny=2.5\n[a]\nz=three\n", false)
    found = ini:goTo("a")
    x = ini:GetValue_Int("x", 0)
    z = ini:GetValue_String("z", "none")
    missing = ini:GetValue_String("w", "none")
    lost = ini:goTo("nope")
    still = ini:GetValue_String("x", "")     -- the selection is kept after a failed goTo
    ini:goTo("b")
    y = ini:GetValue_Float("y", 0)
    ini:SetSelctor("c")
    ini:SetInt("n", 7)
    ini:SetFloat("f", 0.7)
    ini:SetString("s", "t")
    ini:SetString("gone", "x")
    ini:RemoveKey("gone")
    has = ini:IsContainsName("n")
    ini:RemoveSelector("b")
    text = ini:ToString()
    empty = IniFile.New(true)
    empty.debug = false
  )");
  EXPECT_TRUE(Eval<bool>(lua, "found"));
  EXPECT_EQ(Eval<int>(lua, "x"), 1);
  EXPECT_EQ(Eval<std::string>(lua, "z"), "three");
  EXPECT_EQ(Eval<std::string>(lua, "missing"), "none");
  EXPECT_FALSE(Eval<bool>(lua, "lost"));
  // An empty string here would mean that the failed goTo had dropped the selection.
  EXPECT_EQ(Eval<std::string>(lua, "still"), "1");
  EXPECT_FLOAT_EQ(Eval<float>(lua, "y"), 2.5f);
  EXPECT_TRUE(Eval<bool>(lua, "has"));
  // Pins the written form: both [a] blocks are merged at the place of the first, [b] and the key
  // "gone" have left no trace, keys keep the order of insertion, and 0.7 is written without float
  // noise.
  EXPECT_EQ(Eval<std::string>(lua, "text"), "[a]\nx=1\nz=three\n[c]\nn=7\nf=0.7\ns=t\n");
  // The constructor was given true, so false proves that the assignment from the script arrived.
  EXPECT_FALSE(Eval<bool>(lua, "empty.debug"));

  // The model's errors reach the script as Lua errors with their message.
  EXPECT_EQ(ErrorOf(lua, "Quillmore.IniFile.New('[a]\\nk=1\\nk=2', false)"),
            "test:1: IniFile: duplicate key \"k\" in one section");
  // "test:1:" is the chunk name and line that Lua puts before the message. A present but
  // unreadable value is an error; the default is for a missing key, as with "w" above.
  EXPECT_EQ(ErrorOf(lua, "ini:goTo('a'); ini:GetValue_Int('z', 0)"),
            "test:1: IniFile: value \"three\" of key \"z\" is not a 32-bit integer");
  EXPECT_NE(ErrorOf(lua, "Quillmore.IniFile.New(false):Read_From_File('/nowhere/config.txt')")
                .find("/nowhere/config.txt"),
            std::string::npos);
}

TEST_F(FoundationLuaTest, ScriptsHashTextsAndFiles) {
  const std::string file =
      package.Folder().Write("data.bin", "The quick brown fox jumps over the lazy dog").string();
  // The path is pasted between single quotes as Lua source, so it must hold no quote and no
  // backslash.
  lua.DoString("file = '" + file + "'");
  // Each expression must evaluate to a string, hence the tostring around the length. The Lua
  // escapes \0\15\160\255 are decimal and stand for the bytes 00 0f a0 ff, so a zero byte has to
  // pass through the binding without ending the string.
  struct Case {
    const char* expr;
    const char* expected;
  } cases[] = {
      {"Quillmore.MD5.ComputeString('abc')", "900150983cd24fb0d6963f7d28e17f72"},
      {"Quillmore.MD5.ComputeHashString(file)", "9e107d9d372bb6826bd81d3542a419d6"},
      {"Quillmore.MD5.ToString(Quillmore.MD5.ComputeHash(file))", "9e107d9d372bb6826bd81d3542a419d6"},
      {"tostring(#Quillmore.MD5.ComputeHash(file))", "16"},  // bytes come back as a Lua string
      {"Quillmore.MD5.ToString('\\0\\15\\160\\255')", "000fa0ff"},
      // A plain string is the file name; the marked byte string is the data itself.
      {"Quillmore.MD5.ComputeHashString(Engine.Bytes('abc'))", "900150983cd24fb0d6963f7d28e17f72"},
      {"Quillmore.MD5.ToString(Quillmore.MD5.ComputeHash(Engine.Bytes('')))",
       "d41d8cd98f00b204e9800998ecf8427e"},
      {"Quillmore.MD5.ComputeHashString(Engine.Bytes(Engine.Bytes('abc')))",
       "900150983cd24fb0d6963f7d28e17f72"},
      {"tostring(Engine.Bytes('abc'))", "abc"},
      {"Brimwick.Util.md5('abc')", "900150983cd24fb0d6963f7d28e17f72"},
      {"Brimwick.Util.md5file(file)", "9e107d9d372bb6826bd81d3542a419d6"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval<std::string>(lua, c.expr), c.expected) << c.expr;
  // The two entry points word the same failure differently: Util.md5file puts its own prefix
  // before the error, whereas MD5.ComputeHash reports the file that was not found.
  EXPECT_NE(ErrorOf(lua, "Brimwick.Util.md5file(file .. '.missing')").find("md5file() fail, error:"),
            std::string::npos);
  EXPECT_NE(ErrorOf(lua, "Quillmore.MD5.ComputeHash(file .. '.missing')").find("Could not find file"),
            std::string::npos);
}

TEST_F(FoundationLuaTest, ScriptsReadPathsAndBuildConstants) {
  // The expected paths are built from the temporary package, because its folders are not known
  // beforehand.
  const std::string persistent = package.PersistentPath().string();
  const std::string data = package.PackagePath().string();
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.Util.DataPath"), persistent + "/zr5/");
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.Util.GetAssetPath('lua/x.txt')"), persistent + "/zr5/lua/x.txt");
  // An absolute directory comes back unchanged instead of being joined to the data folder.
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.Util.GetAssetDirectory('/abs')"), "/abs");
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.Util.StreamingAssetsPath()"),
            "jar:file://" + data + "!/assets/");
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.Util.AppContentPath()"), "jar:file://" + data + "!/assets/");
  EXPECT_FALSE(Eval<bool>(lua, "Brimwick.Util.isIOS or Brimwick.Util.isEditor"));
  // Bundle mode is still on here, so the Lua folder lies under the persistent data. Once the
  // switch is off below, the same property gives the folder inside the package.
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.Util.LuaPath"), persistent + "/zr5/lua/");

  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.AppConst.AppName"), "zr5");
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.AppConst.FrameworkRoot"), data + "/Brimwick");
  EXPECT_TRUE(Eval<bool>(lua, "Brimwick.AppConst.LuaBundleMode"));
  // Scripts write the switches that C++ reads.
  lua.DoString("Brimwick.AppConst.LuaBundleMode = false");
  // Read from C++ to show that the script wrote the real static and not a copy kept in the Lua
  // table.
  EXPECT_FALSE(Brimwick::AppConst::LuaBundleMode);
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.Util.LuaPath"), data + "/Brimwick/Lua/");
  // Assigning a constant has to fail loudly; a silent write would leave the script and C++ with
  // different values.
  EXPECT_EQ(ErrorOf(lua, "Brimwick.AppConst.AppName = 'x'"), "test:1: 'AppName' is read-only");
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.AppConst.ExtName"), ".ormbund");
  EXPECT_EQ(Eval<int>(lua, "#Brimwick.AppConst.UISoundConfig"), 14);
  // Lua lists start at 1, so index 14 is the last of the 14 entries.
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.AppConst.UISoundConfig[14]"), "strenthen-success");
  lua.DoString("Brimwick.AppConst.SocketPort = 9001 Brimwick.AppConst.SocketAddress = 'game.example'");
  EXPECT_EQ(Brimwick::AppConst::SocketPort, 9001);
  EXPECT_EQ(Brimwick::AppConst::SocketAddress, "game.example");
  // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4, in sum 6. Cutting off would
  // give 5 and rounding halves up 7.
  EXPECT_EQ(Eval<int>(lua, "Brimwick.Util.Int(2.5) + Brimwick.Util.Int(3.5)"), 6);
  // The part after the last underscore is returned, not the part after the first.
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.Util.Uid('12_34_567')"), "567");
  EXPECT_EQ(ErrorOf(lua, "Brimwick.Util.DataPath = 'x'"), "test:1: 'DataPath' is read-only");

  // Web requests: an HTTP request for http and https addresses, none for others.
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.Util.MakeWebRequest('HTTPS://host.example/files.txt').Url"),
            "HTTPS://host.example/files.txt");
  EXPECT_TRUE(Eval<bool>(lua, "Brimwick.Util.MakeWebRequest('file:///data/x') == nil"));
  // The camera hook takes its arguments and does nothing.
  lua.DoString("Brimwick.Util.AutoAdjustCameraRect(nil, 1, 1, 1280, 720)");
}

// The configuration from scripts: a fresh state of its static fields per test process.
class UserConfigLuaTest : public FoundationLuaTest {
 protected:
  UserConfigLuaTest() {
    // Save writes config.txt into this folder and the script reads it back from there, so the
    // folder has to exist first.
    std::filesystem::create_directories(Brimwick::Util::DataPath());
    // An in-memory store takes the place of the current one, so secrets written by a test do not
    // outlive it.
    engine::SecretStore::SetCurrent(std::make_unique<engine::MemorySecretStore>());
  }
  ~UserConfigLuaTest() override {
    engine::SecretStore::Reset();
    engine::Engine::Reset();
  }
};

TEST_F(UserConfigLuaTest, ScriptsReadAndWriteSettingsAndPerUserValues) {
  using Config::User_Config;
  // Order matters here: the configuration is loaded first, and curUid is set before the setters
  // that name no user, since those file their values under the current user. SetInt names "other"
  // instead.
  lua.DoString(R"(
    local C = Config.User_Config
    C.LoadConfig("[appsetting]\nchannel=Morvelle\n[net]\nserver_ip=10.0.0.2\nserver_port=81\n" ..
                 "default_serverno=4\n[gameSetting]\nquality=3\n")
    C.LoadGlobalSystemSetting()
    C.MusicVolumn = 0.25
    C.noticesTime = "2024-01-01"
    C.curUid = "u7"
    C.SetBoolean("guide", true)
    C.SetInt("other", "gold", 12)
    C.SetString("name", "hero")
    C.SetFloat("ratio", 0.5)
    C.SetDefaultServer(9)        -- kept: the default is already set
    C.SetGlobalSystemSetting()
  )");
  // Getters follow the same two forms. "guide" is found both without a user and under "u7", the
  // current one; "gold" was stored for "other", so asking without a user gives 0. The values of
  // localization and fpsLow are not in the loaded text and show the defaults, and ip joins the
  // address and port with a colon.
  struct Case {
    const char* expr;
    const char* expected;
  } cases[] = {
      {"C.channel", "Morvelle"},
      {"C.localization", "Default"},
      {"C.ip", "10.0.0.2:81"},
      {"tostring(C.default_server)", "4"},
      {"tostring(C.quality)", "3"},
      {"tostring(C.fpsLow)", "15"},
      {"tostring(C.GetBoolean('guide'))", "true"},
      {"tostring(C.GetBoolean('u7', 'guide'))", "true"},
      {"tostring(C.GetBoolean('missing'))", "false"},
      {"tostring(C.GetInt('other', 'gold'))", "12"},
      {"tostring(C.GetInt('gold'))", "0"},
      {"C.GetString('name')", "hero"},
      {"tostring(C.GetFloat('u7', 'ratio'))", "0.5"},
      {"tostring(C.VOICE_MD5_STRING ~= nil)", "true"},
      {"tostring(C.show18Img)", "false"},
  };
  // The script above kept C as a local of its own chunk; the expressions run as separate chunks
  // and need a global.
  lua.DoString("C = Config.User_Config");
  for (const Case& c : cases) EXPECT_EQ(Eval<std::string>(lua, c.expr), c.expected) << c.expr;
  EXPECT_FLOAT_EQ(User_Config::MusicVolumn, 0.25f);
  EXPECT_EQ(User_Config::noticesTime, "2024-01-01");
  lua.DoString("C.noticesTime = nil");
  // Assigning nil from Lua empties the optional, which is a different state from holding an empty
  // string.
  EXPECT_FALSE(User_Config::noticesTime.has_value());
  EXPECT_EQ(ErrorOf(lua, "C.VOICE_MD5_STRING = 'x'"), "test:1: 'VOICE_MD5_STRING' is read-only");
  // A wrong type is refused with the full property name and the accepted range, here that of a
  // 32-bit integer.
  EXPECT_EQ(ErrorOf(lua, "C.quality = 'high'"),
            "test:1: bad argument #1 to 'Config.User_Config.quality' (number from -2147483648 to 2147483647 "
            "expected, got string)");

  // Saved as the scripts left it.
  lua.DoString("C.Save()");
  // Feeds the saved file back in as text, so the checks after it cover the round trip from Save to
  // ResetConfig.
  lua.DoString("C.ResetConfig(Brimwick.Util.GetFileText(Brimwick.Util.DataPath .. 'config.txt'))");
  EXPECT_EQ(Eval<std::string>(lua, "C.GetString('u7', 'name')"), "hero");
  // Eval takes one expression, so the load and the read are wrapped in a function that is called
  // on the spot.
  EXPECT_FLOAT_EQ(Eval<float>(lua, "(function() C.LoadGlobalSystemSetting() return C.MusicVolumn end)()"),
                  0.25f);
  // A text the INI model refuses reaches the script as an error, and the configuration stays.
  EXPECT_NE(ErrorOf(lua, "C.ResetConfig('[a]\\nk=1\\nk=2\\n')").find("duplicate key"), std::string::npos);
  // Still the channel of the first load: the refused text must not leave a half-replaced
  // configuration.
  EXPECT_EQ(Eval<std::string>(lua, "C.channel"), "Morvelle");
}

TEST_F(UserConfigLuaTest, ServerAndRoleListsComeFromLuaTables) {
  using Config::User_Config;
  // The records are uneven on purpose: sid comes as an integer, a string and a float, port as a
  // number, and one record is empty. default_server is set first, so that the current server can
  // be looked up in the list.
  lua.DoString(R"(
    local C = Config.User_Config
    C.default_server = 10
    C.SetServerList({
      { sid = 3, name = "Three" },
      { sid = "10", name = "Ten", nickname = "  Big Ten ", port = 8801, addr = "10.0.0.10" },
      { sid = 7.0, name = "Seven" },
      {},
    })
    C.SetRoleInfoList({ { id = 1, sid = 7, roleName = "Ari", roleLv = 30 }, { sid = 99, roleLv = 5 } })
    C.SetServerList({})
  )");
  // The last call in the script passed an empty table. The list must still be there, so an empty
  // list does not wipe the stored one.
  ASSERT_TRUE(User_Config::serverList.has_value());
  std::vector<int> numbers;
  for (const ServerInfo& s : *User_Config::serverList) numbers.push_back(s.serverNo);
  // The input order was 3, 10, 7 and a record without a number, which counts as 0; the stored list
  // runs from the highest number down.
  EXPECT_EQ(numbers, (std::vector<int>{10, 7, 3, 0}));
  EXPECT_EQ(User_Config::serverList->front().serverPort, "8801");
  // Server 10 is the default one. Its nickname wins over the name "Ten" and is shown without the
  // surrounding spaces.
  EXPECT_EQ(Eval<std::string>(lua, "Config.User_Config.GetCurServerName()"), "Big Ten");
  EXPECT_EQ(Eval<int>(lua, "#Config.User_Config.roleInfoList"), 2);
  EXPECT_EQ(Eval<std::string>(lua, "Config.User_Config.roleInfoList[1].roleName"), "Ari");
  // A field absent from the record stays nil in Lua and does not turn into an empty string.
  EXPECT_TRUE(Eval<bool>(lua, "Config.User_Config.roleInfoList[2].roleName == nil"));

  // The lists cross as copies: the levels go to the objects handed in, and a script stores a list by
  // assigning it.
  lua.DoString(R"(
    local C = Config.User_Config
    servers = C.serverList
    C.SetServerListLevel(servers)
    servers[1].tips = "hot"
    C.serverList = servers
  )");
  // Levels are matched by server number: servers[2] is server 7, and the role with sid 7 has level
  // 30. The role for server 99 has no server in the list.
  EXPECT_EQ(Eval<int>(lua, "servers[2].playerLevel"), 30);
  // Index 1 in C++ is servers[2] in Lua. The level is visible here because the script assigned its
  // changed copy back to serverList.
  EXPECT_EQ(User_Config::serverList->at(1).playerLevel, 30);
  EXPECT_EQ(User_Config::serverList->at(0).tips, "hot");

  // A list that does not parse changes nothing.
  EXPECT_NE(ErrorOf(lua, "Config.User_Config.SetServerList({ { sid = 1 }, { sid = 'x1' } })")
                .find("is not a 32-bit integer"),
            std::string::npos);
  // A table with named fields alone is a single record, not a list of records, and is refused.
  EXPECT_NE(ErrorOf(lua, "Config.User_Config.SetLastServerList({ sid = 1 })").find("is not a list"),
            std::string::npos);
  // The element is a Lua function, so the failure comes from converting the argument to records.
  EXPECT_NE(ErrorOf(lua, "Config.User_Config.SetRoleInfoList({ print })").find("bad argument #1"),
            std::string::npos);
  EXPECT_EQ(User_Config::serverList->size(), 4u);
  EXPECT_FALSE(User_Config::lastServerList.has_value());
}

TEST_F(UserConfigLuaTest, ScriptsMakeServerAndRoleRecords) {
  using Config::User_Config;
  // The loaded text leaves address and port empty, so the values checked below can come from the
  // login record alone.
  lua.DoString(R"(
    local C = Config.User_Config
    C.LoadConfig("[net]\nserver_ip=\nserver_port=\n")
    local s = ServerInfo.New()
    fresh = { s.serverNo, s.serverName == nil, s.serverNickName == nil }
    s.serverNo = 21
    s.serverIp = "10.0.0.21"
    s.serverPort = "9021"
    s.serverName = "TwentyOne"
    C.SetLoginServerInfo(s)
    role = RoleInfo.New()
    role.vipLevel = 3
    role.accountName = "ari"
  )");
  // A new record starts with number 0 and with nil names, before the script sets anything.
  EXPECT_EQ(Eval<int>(lua, "fresh[1]"), 0);
  EXPECT_TRUE(Eval<bool>(lua, "fresh[2] and fresh[3]"));
  // Logging in to a server joins its address and port into ip and also makes its number the
  // default server.
  EXPECT_EQ(User_Config::ip, "10.0.0.21:9021");
  EXPECT_EQ(User_Config::default_server, 21);
  // roleLevel was never set and counts as 0, so the sum is the vipLevel of 3.
  EXPECT_EQ(Eval<int>(lua, "role.vipLevel + role.roleLevel"), 3);
  EXPECT_EQ(Eval<std::string>(lua, "role.accountName"), "ari");
}

// The scene and camera helpers from scripts, with the engine's classes bound beside them.
class SceneToolsLuaTest : public FoundationLuaTest {
 protected:
  // The base constructor has already bound the foundation classes to this state; the engine
  // classes join them, so that scripts can create the objects they hand to the helpers. The screen
  // size is fixed because the camera sides and screenSize depend on it.
  SceneToolsLuaTest() {
    engine::BindEngine(lua);
    engine::Screen::SetSize(800, 600);
    camera = engine::SceneObject::Create("cam")->AddComponent<engine::Camera>();
    // Scripts and C++ share this one camera: tests set it up through the pointer and scripts reach
    // it as "cam".
    lua.GetTable("_G").Set("cam", camera);
  }
  ~SceneToolsLuaTest() override {
    engine::Layers::Reset();
    engine::Engine::Reset();
  }

  engine::Camera* camera = nullptr;
};

// Every script-visible member of EngineTools and SceneHelper, called once with valid arguments.
TEST_F(SceneToolsLuaTest, EveryScriptMemberIsReachable) {
  // These are globals, without local, because each call below runs as a chunk of its own.
  lua.DoString(R"(
    root = SceneObject.Create("root")
    child = SceneObject.Create("child")
    behaviour = root.transform
  )");
  // The calls share root and child and run in this order, so earlier ones shape the scene for
  // later ones. The two destroying calls get a child made for the purpose, which keeps root and
  // child alive for the rest.
  const char* calls[] = {
      "EngineTools.RandomRange(1, 2)",
      "EngineTools.GetHierarchy(root)",
      "EngineTools.GetTypeName(root)",
      "EngineTools.RegisterUndo(root, 'undo')",
      "EngineTools.SetDirty(root)",
      "EngineTools.AddChild(root)",
      "EngineTools.AddChild(root, true)",
      "EngineTools.AddChild(root, child)",
      "EngineTools.SetParent(child, root)",
      "EngineTools.SetChildLayer(root.transform, 2)",
      "EngineTools.SetLayer(root, 3)",
      "EngineTools.GetRoot(child)",
      "EngineTools.Destroy(EngineTools.AddChild(root))",
      "EngineTools.DestroyImmediate(EngineTools.AddChild(root))",
      "EngineTools.IsChild(root.transform, child.transform)",
      "EngineTools.SetActive(child, true)",
      "EngineTools.SetActive(child, true, false)",
      "EngineTools.SetActiveSelf(child, true)",
      "EngineTools.SetActiveChildren(root, true)",
      "EngineTools.GetActive(behaviour)",
      "EngineTools.GetActive(root)",
      "EngineTools.Round(Vector3.New(1.5, 2.5, 3))",
      "EngineTools.ApplyPMA(Color.New(1, 1, 1, 0.5))",
      "EngineTools.clipboard",
      "EngineTools.screenSize",
      "EngineTools.GetSides(cam)",
      "EngineTools.GetSides(cam, 5)",
      "EngineTools.GetSides(cam, root.transform)",
      "EngineTools.GetSides(cam, 5, root.transform)",
      "EngineTools.GetWorldCorners(cam)",
      "EngineTools.GetWorldCorners(cam, 5)",
      "EngineTools.GetWorldCorners(cam, root.transform)",
      "EngineTools.GetWorldCorners(cam, 5, root.transform)",
      "EngineTools.GetFuncName(root, 'Run')",
      "EngineTools.ParseAlpha('#80', 0)",
      "EngineTools.ParseColor('ff8000', 0)",
      "EngineTools.ParseColor24('ff8000', 0)",
      "EngineTools.ParseColor32('ff800080', 0)",
      "SceneHelper.rayOffset",
      "SceneHelper.GetCurrentSceneName()",
      "SceneHelper.GetPosToPlane(Vector3.New(0, 1, 0))",
      "SceneHelper.CaptureCamera(cam, {x = 0, y = 0, width = 8, height = 8})",
      "SceneHelper.CaptureCamera(cam, {x = 0, y = 0, width = 8, height = 8}, cam)",
      "SceneHelper.SetParticleActiveMgrEnable(true)",
      "SceneHelper.GetSceneFileList()",
  };
  // Lua does not accept a bare property read such as EngineTools.clipboard as a statement, so each
  // entry is assigned to a throwaway local. ErrorOf answers "no error" when the chunk runs
  // through.
  for (const char* call : calls)
    EXPECT_EQ(ErrorOf(lua, "local _ = " + std::string(call)), "no error") << call;
}

TEST_F(SceneToolsLuaTest, ScriptsBuildHierarchiesAndReadThem) {
  // Builds A, then B under A, then C under B. The layer is set on A before the children are added,
  // as they take it from their parent at that moment.
  lua.DoString(R"(
    root = SceneObject.Create("A")
    root.layer = 6
    local b = EngineTools.AddChild(root)
    b.name = "B"
    c = EngineTools.AddChild(b, false)
    c.name = "C"
    path = EngineTools.GetHierarchy(c)
    layer = c.layer
    top = EngineTools.GetRoot(c) == root
    inside = EngineTools.IsChild(root.transform, c.transform)
    outside = EngineTools.IsChild(c.transform, root.transform)
    typeName = EngineTools.GetTypeName(root.transform)
    none = EngineTools.GetTypeName(nil)
    EngineTools.SetActive(c, false)
    shown = EngineTools.GetActive(c)
    EngineTools.clipboard = "from script"
    size = EngineTools.screenSize
  )");
  // The names run from the root down, joined by single backslashes; the doubling is C++ escaping.
  EXPECT_EQ(Eval<std::string>(lua, "path"), "A\\B\\C");
  // Layer 6 went from A to B and on to C, although the script set it on A alone.
  EXPECT_EQ(Eval<int>(lua, "layer"), 6);
  // IsChild takes the parent first: swapping the two arguments turns the answer to false.
  EXPECT_TRUE(Eval<bool>(lua, "top and inside and not outside"));
  EXPECT_EQ(Eval<std::string>(lua, "typeName"), "Transform");
  // A nil object gives the text "Null" and raises no error.
  EXPECT_EQ(Eval<std::string>(lua, "none"), "Null");
  EXPECT_FALSE(Eval<bool>(lua, "shown"));
  EXPECT_EQ(engine::Clipboard::GetText(), "from script");
  EXPECT_EQ(Eval<engine::Vector2>(lua, "size"), engine::Vector2(800, 600));

  // Destroy takes the object out of its parent at once.
  lua.DoString("EngineTools.Destroy(c)");
  // Child 0 of A is B, which had C as its one child. No engine step runs in between, so the count
  // shows the detaching itself.
  EXPECT_EQ(Eval<int>(lua, "root.transform:GetChild(0).childCount"), 0);
}

TEST_F(SceneToolsLuaTest, ScriptsReadCameraSidesAndColours) {
  camera->orthographic = true;
  camera->orthographicSize = 5;
  lua.DoString("sides = EngineTools.GetSides(cam, 2)");
  EXPECT_EQ(Eval<int>(lua, "#sides"), 4);
  // The float literal matters: 800 / 600 in integers would give 1 and hide the aspect ratio.
  const float a = 800.0f / 600;
  // Sides start at the left and go on to the top. With a half height of 5 the half width is 5 *
  // 800 / 600, about 6.67, so the left side lies at -6.67 and the top at 5; z is the requested
  // depth of 2.
  EXPECT_NEAR(Eval<float>(lua, "sides[1].x"), -5 * a, 1e-4f);
  EXPECT_NEAR(Eval<float>(lua, "sides[2].y"), 5, 1e-4f);
  EXPECT_NEAR(Eval<float>(lua, "sides[1].z"), 2, 1e-4f);

  // Digits are read in pairs: FF is 255 and gives 1, 80 is 128 and gives 128 / 255, 00 gives 0.
  // Alpha is not part of the text and becomes 1.
  EXPECT_TRUE(Eval<bool>(lua, "EngineTools.ParseColor24('FF8000', 0) == Color.New(1, 128 / 255, 0, 1)"));
  // Offset 2 skips "xx". The alpha pair is "G0", where G, not a hex digit, counts as 15: 15 * 16 +
  // 0 = 240.
  EXPECT_NEAR(Eval<float>(lua, "EngineTools.ParseColor32('xx000000G0', 2).a"), 240.0f / 255, 1e-6f);
  // A text too short for its digits is a Lua error naming the reader.
  EXPECT_NE(ErrorOf(lua, "EngineTools.ParseColor24('FF80', 0)")
                .find("ParseColor24: the text \"FF80\" has no 6 digits"),
            std::string::npos);
  // "#8" is one character too short for offset 0, where "#80" is accepted in the list of calls
  // above.
  EXPECT_NE(ErrorOf(lua, "EngineTools.ParseAlpha('#8', 0)").find("ParseAlpha"), std::string::npos);
  EXPECT_NE(ErrorOf(lua, "EngineTools.GetSides(nil)").find("the camera is none"), std::string::npos);
}

TEST_F(SceneToolsLuaTest, ScriptsUseTheSceneHelpers) {
  engine::Layers::SetName(8, "NavMesh");
  engine::SceneObject* ground = engine::SceneObject::Create("ground");
  ground->SetLayer(8);
  // A box 0.2 high around the origin has its top at 0.1, which is the height expected next.
  ground->AddComponent<engine::BoxCollider>()->size = engine::Vector3(50, 0.2f, 50);
  EXPECT_NEAR(Eval<float>(lua, "SceneHelper.GetPosToPlane(Vector3.New(1, 2, 1)).y"), 0.1f, 1e-4f);
  // The point at height 2 lies 1.9 above the ground and is moved down to 0.1. This one lies 3.9
  // above it, more than the 3 of rayOffset.y, and comes back unchanged.
  EXPECT_NEAR(Eval<float>(lua, "SceneHelper.GetPosToPlane(Vector3.New(1, 4, 1)).y"), 4, 1e-4f);
  EXPECT_NEAR(Eval<float>(lua, "SceneHelper.rayOffset.y"), 3, 0);

  // The fractional width checks the conversion to whole pixels: 33.9 is cut to 33, not rounded to
  // 34.
  lua.DoString("shot = SceneHelper.CaptureCamera(cam, {x = 2, y = 2, width = 33.9, height = 20})");
  auto shot = Eval<std::shared_ptr<engine::Texture2D>>(lua, "shot");
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->Width(), 33);
  EXPECT_EQ(shot->Height(), 20);
  // One capture must cost exactly one rendering of the camera.
  EXPECT_EQ(camera->RenderCount(), 1);
  // A zero width is refused with an error before a script gets a texture it could not use.
  EXPECT_NE(
      ErrorOf(lua, "SceneHelper.CaptureCamera(cam, {width = 0, height = 4})").find("not a texture size"),
      std::string::npos);

  std::vector<bool> switched;
  // The helper reaches this switch through an installed hook; recording the values shows that the
  // script's false arrives once and unchanged.
  SceneHelper::particleActiveMgrSwitch.Install([&](bool on) { switched.push_back(on); });
  SceneHelper::finishedBackgroundDownloading.Install([] { return true; });
  lua.DoString("SceneHelper.SetParticleActiveMgrEnable(false)");
  EXPECT_EQ(switched, (std::vector<bool>{false}));
  // The order is part of the check: the highest number comes first.
  EXPECT_EQ(Eval<std::vector<std::string>>(lua, "SceneHelper.GetSceneFileList()"),
            (std::vector<std::string>{"10002", "10001", "10000"}));

  engine::Scenes::Register("Fight_Scene", [] {});
  engine::Scenes::Load("Fight_Scene");
  // A frame is run between Load and the read, so that the scene change has gone through.
  engine::Engine::Get().Step(0.02f);
  // The scene was registered with capitals; the helper returns its name in lower case.
  EXPECT_EQ(Eval<std::string>(lua, "SceneHelper.GetCurrentSceneName()"), "fight_scene");
}

}  // namespace
