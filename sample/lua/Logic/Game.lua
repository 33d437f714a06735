-- The sample's game module: logs in at the account server, takes the first server of the list it gives and
-- connects to it (Logic/Network).
Game = Game or {}

-- The sound manager asks for each effect's and UI sound's volume factor.
function Game.GetSoundEffectVol(name)
  return 1
end

function Game.OnInitOK()
  Util.Log("zr5 sample: " .. Define.GAME_NAME .. " is running")
  LuaHelper.GetSoundManager():PlayUISound("button-down")
  local timers = LuaHelper.GetTimerManager()
  timers:AddTimer(timers.sceneObject, "sample", 1, function()
    Util.Log("zr5 sample: a second later")
  end)
  -- A panel with the shared mask; the panel manager opens it on the next frame.
  PanelManager.Instance:CreatePanel("Prefab/Gui/HelloPanel", 0, WindowsType.other, function(go)
    Util.Log("zr5 sample: HelloPanel open callback on " .. go.name)
  end, true)
  -- A chat line with a name link and an emoji, in a panel of its own.
  PanelManager.Instance:CreatePanel("Prefab/Gui/ChatPanel", 0, WindowsType.other)
  -- The word filter reads its lists from the package over a few frames, then calls COMMONCTRL.
  SensitiveWordLogic.GetInstance()
  Game.Login()
  Game.StartFight()
end

-- The word filter's notices: the lists are in.
COMMONCTRL = COMMONCTRL or {}
function COMMONCTRL.DealSensitiveWord()
  Util.Log("zr5 sample: the sensitive and risk word lists are in")
end
function COMMONCTRL.DealWithSensitiveWord()
  local said = "what a badword"
  Util.Log("zr5 sample: filtered \"" .. said .. "\" to \"" .. SensitiveWordLogic.Instance:filter(said, "***") .. "\"")
end

function Game.Login()
  local account = CenterServerManager.Instance
  account.UserID = Define.SAMPLE_USER
  account.LoginType = "guest"
  -- Called after every completion of the login, failed sendings included.
  account:LoginRequest(function()
    local servers = User_Config.serverList
    if account.AccountName == "" or not servers or #servers == 0 then
      Util.Log("zr5 sample: the login gave no server list yet")
      return
    end
    if Game.connecting then return end
    Game.connecting = true
    local server = servers[1]
    Util.Log("zr5 sample: logged in as " .. account.AccountName .. ", " .. #servers .. " server(s); connecting to "
      .. tostring(server.serverName))
    Network.Connect(server.serverIp, tonumber(server.serverPort))
  end)
end

-- The window notices of the panel manager.
MainCtrl = MainCtrl or {}
function MainCtrl.OpenWindow(name, windowsType)
  Util.Log("zr5 sample: MainCtrl.OpenWindow " .. name .. " " .. windowsType)
end
function MainCtrl.CloseWindow(name, windowsType)
  Util.Log("zr5 sample: MainCtrl.CloseWindow " .. name .. " " .. windowsType)
end

-- The sample's one panel: its table is named like the panel.
HelloPanel = {}
function HelloPanel.Awake(go)
  Util.Log("zr5 sample: HelloPanel.Awake")
end
function HelloPanel.OnInit(isNew)
  Util.Log("zr5 sample: HelloPanel.OnInit " .. tostring(isNew))
end
function HelloPanel.Start()
  Util.Log("zr5 sample: HelloPanel.Start")
end
function HelloPanel.OnClose()
  Util.Log("zr5 sample: HelloPanel.OnClose")
end

-- The chat panel: one line whose name links to the speaker, with an emoji, and the speaker's words as
-- typed (escaped: a player's tags stay text).
ChatPanel = {}
function ChatPanel.Awake(go)
  local line = go.transform:Find("ChatLine").sceneObject
  local chat = line:GetComponent("ChatRichTextScript")
  chat:AddEmotionDateDic("face_smile", "atlas/chat", 32, 32)
  local said = ChatRichTextScript.EscapeText("hello <color=#ff0000>everyone</color>")
  chat:SetText("<link=1001,isShowLine=true/>Mira</link>: <image=face_smile/> " .. said, function(link, event)
    Util.Log("zr5 sample: the chat link " .. link.name .. " was clicked")
  end)
  Util.Log("zr5 sample: chat line shown with " .. line.transform.childCount .. " inline objects (a link and an emoji)")
end

-- The fight's script side: the registry's calls and the damage points of one scripted attack.
FightData = FightData or {}
function FightData.AddFighter(unit) Util.Log("zr5 sample: fighter " .. unit.id .. " registered") end
function FightData.DeleteFighter(id) end

FightLogic = FightLogic or {}
function FightLogic.AddFighterEntity(unit) Util.Log("zr5 sample: fighter " .. unit.id .. " has its model") end
function FightLogic.AddFighterEntityHead(unit)
  unit:UpdateHp(1, false)
  Util.Log("zr5 sample: fighter " .. unit.id .. " has its head bar")
end
function FightLogic.AddFighterEntityPopCv(unit) Util.Log("zr5 sample: fighter " .. unit.id .. " has its pop-up canvas") end
function FightLogic.UseSkillDoDamage(index, count)
  Util.Log("zr5 sample: damage " .. index .. "/" .. count)
  if index == count then
    Util.Log("zr5 sample: the attack's damage is done")
    Game.CastBolt()
  end
end

-- After its attack, 101 casts the template skill "bolt" at 201: a jittering lightning bolt between their
-- mounts for half a second and one chain link. The scripts look at the lines while the bolt flickers and
-- again once the skill object has gone.
function Game.CastBolt()
  local attacker = RoleManager.GetSceneEntityById(101)
  local target = RoleManager.GetSceneEntityById(201)
  local caster = attacker.sceneObject:GetComponent("CastSkill")
  local skill = caster:StartSkill(2, "bolt", 201, target.transform.position, false, { { 201 } }, { x = 0, y = 0, z = 0 })
  if not skill then return end
  caster:SetSkillInfo(skill, 2, true)
  local timers = LuaHelper.GetTimerManager()
  timers:AddTimer(attacker.sceneObject, "bolt", 0.2, function()
    local bolt = skill.transform and skill.transform:Find("Line Renderer 1")
    local chain = SceneObject.Find("chainline(Clone)")
    Util.Log("zr5 sample: lightning from 101 to 201: a bolt of "
      .. (bolt and bolt.sceneObject:GetComponent("Engine.LineRenderer").positionCount or 0) .. " points and "
      .. (chain and chain:GetComponent("Engine.LineRenderer").positionCount or 0) .. " on the chain link")
  end)
  timers:AddTimer(target.sceneObject, "boltOver", 1, function()
    Util.Log("zr5 sample: the lightning skill is " .. (skill.sceneObject == nil and "over" or "still playing"))
  end)
end

-- Fighters 101 and 201 face each other; once their models are in, 101 attacks 201 with skill 1.
function Game.StartFight()
  local roles = RoleManager.GetInstance()
  local fight = FightManager.GetInstance()
  roles:AddFighter(101, "1001", 1, { x = 0, y = 0, z = 0 }, { x = 0, y = 0, z = 0 }, { x = 1, y = 1, z = 1 })
  roles:AddFighter(201, "1001", 2, { x = 0, y = 0, z = 6 }, { x = 0, y = 180, z = 0 }, { x = 1, y = 1, z = 1 })
  local timers = LuaHelper.GetTimerManager()
  -- An object runs one timer at a time: the attack's waits on the fight manager's own object.
  timers:AddTimer(fight.sceneObject, "fight", 0.5, function()
    local attacker = RoleManager.GetSceneEntityById(101)
    FightManager.DoOperation(attacker, { targetList = { 201 }, enemyList = { 201 }, skillIndex = 1 })
  end)
end
