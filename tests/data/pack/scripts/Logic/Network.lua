Network = {}
function Network.Start() end
