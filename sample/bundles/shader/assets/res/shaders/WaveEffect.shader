{ "name": "Custom/WaveEffect", "properties": ["_MainTex", "_Wave"] }
