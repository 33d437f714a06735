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
end
