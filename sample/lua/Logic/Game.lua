-- The sample's game module.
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
