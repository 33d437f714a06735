-- The sample's entry script: the host runs this file, then calls Main.
function Main()
  Util.Log("zr5 sample: Main")
end
