-- The sample's network module: the host calls Network.Start once the scripts run and hands every
-- connection event and server message to Network.OnSocket.
Network = Network or {}

function Network.Start()
  Util.Log("zr5 sample: Network.Start")
end

function Network.OnSocket(code, buffer)
  Util.Log("zr5 sample: socket event " .. tostring(code))
end

function Network.Unload()
end
