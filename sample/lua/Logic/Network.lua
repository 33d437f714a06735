-- The sample's network module: the host calls Network.Start once the scripts run and hands every
-- connection event and server message to Network.OnSocket. A message is a frame: body length (32-bit),
-- id (16-bit), body; the sample server answers heartbeats (id 10000) and sends every other frame back.
Network = Network or {}

local HEARTBEAT = 10000
local HELLO = 1001

function Network.Start()
  Util.Log("zr5 sample: Network.Start")
end

function Network.Connect(host, port)
  local manager = LuaHelper and LuaHelper.GetNetManager and LuaHelper.GetNetManager()
  if not manager then
    Util.Log("zr5 sample: the scripts have no network manager to connect with")
    return
  end
  Network.manager = manager
  AppConst.SocketAddress = host
  AppConst.SocketPort = port
  manager:SendConnect()
end

-- Sends one frame: `id` and the texts of `body` (ByteBuffer strings).
function Network.Send(id, ...)
  local body = ByteBuffer.New()
  body:WriteShort(id)
  for _, text in ipairs({...}) do body:WriteString(text) end
  local bytes = body:ToBytes()
  local frame = ByteBuffer.New()
  frame:WriteInt(#bytes - 2)
  frame:WriteBuffer(bytes)
  Network.manager:SendMessage(frame)
end

function Network.OnSocket(code, buffer)
  if code == Protocal.Connect then
    Util.Log("zr5 sample: connected to the game server")
    Network.manager:StartHeartBeat()
    Network.Send(HELLO, Define.SAMPLE_USER)
  elseif code == Protocal.HeartBeat2Server then
    Network.Send(HEARTBEAT)
  elseif code == Protocal.Message then
    local id = buffer:ReadShort()
    if id == HELLO then
      Util.Log("zr5 sample: the game server answered " .. id .. ": " .. buffer:ReadString())
    end
  elseif code ~= Protocal.PingUpdate then
    Util.Log("zr5 sample: socket event " .. tostring(code))
  end
end

function Network.Unload()
end
