#include "foundation/foundation_lua.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/lua/lua_state.h"
#include "foundation/app_const.h"
#include "foundation/md5.h"
#include "support/lua_eval.h"
#include "support/temp_package.h"

namespace {

using zr5::test::ErrorOf;
using zr5::test::Eval;

class FoundationLuaTest : public ::testing::Test {
 protected:
  FoundationLuaTest() { Brimwick::BindFoundation(lua); }
  ~FoundationLuaTest() override { Brimwick::AppConst::LuaBundleMode = true; }

  zr5::test::TempPackage package;
  engine::LuaState lua;
};

TEST_F(FoundationLuaTest, ScriptsDriveAnIniFile) {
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
  EXPECT_EQ(Eval<std::string>(lua, "still"), "1");
  EXPECT_FLOAT_EQ(Eval<float>(lua, "y"), 2.5f);
  EXPECT_TRUE(Eval<bool>(lua, "has"));
  EXPECT_EQ(Eval<std::string>(lua, "text"), "[a]\nx=1\nz=three\n[c]\nn=7\nf=0.7\ns=t\n");
  EXPECT_FALSE(Eval<bool>(lua, "empty.debug"));

  // The model's errors reach the script as Lua errors with their message.
  EXPECT_EQ(ErrorOf(lua, "Quillmore.IniFile.New('[a]\\nk=1\\nk=2', false)"),
            "test:1: IniFile: duplicate key \"k\" in one section");
  EXPECT_EQ(ErrorOf(lua, "ini:goTo('a'); ini:GetValue_Int('z', 0)"),
            "test:1: IniFile: value \"three\" of key \"z\" is not a 32-bit integer");
  EXPECT_NE(ErrorOf(lua, "Quillmore.IniFile.New(false):Read_From_File('/nowhere/config.txt')")
                .find("/nowhere/config.txt"),
            std::string::npos);
}

TEST_F(FoundationLuaTest, ScriptsHashTextsAndFiles) {
  const std::string file =
      package.Folder().Write("data.bin", "The quick brown fox jumps over the lazy dog").string();
  lua.DoString("file = '" + file + "'");
  struct Case {
    const char* expr;
    const char* expected;
  } cases[] = {
      {"Quillmore.MD5.ComputeString('abc')", "900150983cd24fb0d6963f7d28e17f72"},
      {"Quillmore.MD5.ComputeHashString(file)", "9e107d9d372bb6826bd81d3542a419d6"},
      {"Quillmore.MD5.ToString(Quillmore.MD5.ComputeHash(file))", "9e107d9d372bb6826bd81d3542a419d6"},
      {"tostring(#Quillmore.MD5.ComputeHash(file))", "16"},  // bytes come back as a Lua string
      {"Quillmore.MD5.ToString('\\0\\15\\160\\255')", "000fa0ff"},
      {"Brimwick.Util.md5('abc')", "900150983cd24fb0d6963f7d28e17f72"},
      {"Brimwick.Util.md5file(file)", "9e107d9d372bb6826bd81d3542a419d6"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval<std::string>(lua, c.expr), c.expected) << c.expr;
  EXPECT_NE(ErrorOf(lua, "Brimwick.Util.md5file(file .. '.missing')").find("md5file() fail, error:"),
            std::string::npos);
  EXPECT_NE(ErrorOf(lua, "Quillmore.MD5.ComputeHash(file .. '.missing')").find("Could not find file"),
            std::string::npos);
}

TEST_F(FoundationLuaTest, ScriptsReadPathsAndBuildConstants) {
  const std::string persistent = package.PersistentPath().string();
  const std::string data = package.PackagePath().string();
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.Util.DataPath"), persistent + "/zr5/");
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.Util.GetAssetPath('lua/x.txt')"), persistent + "/zr5/lua/x.txt");
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.Util.GetAssetDirectory('/abs')"), "/abs");
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.Util.StreamingAssetsPath()"),
            "jar:file://" + data + "!/assets/");
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.Util.AppContentPath()"), "jar:file://" + data + "!/assets/");
  EXPECT_FALSE(Eval<bool>(lua, "Brimwick.Util.isIOS or Brimwick.Util.isEditor"));
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.Util.LuaPath"), persistent + "/zr5/lua/");

  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.AppConst.AppName"), "zr5");
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.AppConst.FrameworkRoot"), data + "/Brimwick");
  EXPECT_TRUE(Eval<bool>(lua, "Brimwick.AppConst.LuaBundleMode"));
  // Scripts write the switches that C++ reads.
  lua.DoString("Brimwick.AppConst.LuaBundleMode = false");
  EXPECT_FALSE(Brimwick::AppConst::LuaBundleMode);
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.Util.LuaPath"), data + "/Brimwick/Lua/");
  EXPECT_EQ(ErrorOf(lua, "Brimwick.AppConst.AppName = 'x'"), "test:1: 'AppName' is read-only");
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.AppConst.ExtName"), ".ormbund");
  EXPECT_EQ(Eval<int>(lua, "#Brimwick.AppConst.UISoundConfig"), 14);
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.AppConst.UISoundConfig[14]"), "strenthen-success");
  lua.DoString("Brimwick.AppConst.SocketPort = 9001 Brimwick.AppConst.SocketAddress = 'game.example'");
  EXPECT_EQ(Brimwick::AppConst::SocketPort, 9001);
  EXPECT_EQ(Brimwick::AppConst::SocketAddress, "game.example");
  EXPECT_EQ(Eval<int>(lua, "Brimwick.Util.Int(2.5) + Brimwick.Util.Int(3.5)"), 6);
  EXPECT_EQ(Eval<std::string>(lua, "Brimwick.Util.Uid('12_34_567')"), "567");
  EXPECT_EQ(ErrorOf(lua, "Brimwick.Util.DataPath = 'x'"), "test:1: 'DataPath' is read-only");
}

}  // namespace
