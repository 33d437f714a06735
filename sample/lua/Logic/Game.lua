-- The sample's game module.
Game = Game or {}

function Game.OnInitOK()
  Util.Log("zr5 sample: " .. Define.GAME_NAME .. " is running")
end
